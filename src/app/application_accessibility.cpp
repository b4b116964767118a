#include "app/application_accessibility.h"

#include "panel/panel_accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QWidget>

namespace {

QWidgetList visiblePopups()
{
    QWidgetList popups;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() == Qt::Popup && widget->isVisible()
            && !qobject_cast<QMenu *>(widget))
            popups.append(widget);
    }
    return popups;
}

class ApplicationWithPopups : public QAccessibleApplication
{
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + int(visiblePopups().size());
    }

    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QWidgetList popups = visiblePopups();
        const qsizetype popup = index - windows;
        return popup < popups.size() ? QAccessible::queryAccessibleInterface(popups.at(popup))
                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || !child)
            return index;
        const qsizetype popup = visiblePopups().indexOf(qobject_cast<QWidget *>(child->object()));
        return popup < 0 ? -1 : QAccessibleApplication::childCount() + int(popup);
    }

    QAccessibleInterface *focusChild() const override
    {
        // A popup holds the keyboard while it is open.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            if (!qobject_cast<QMenu *>(popup)) {
                if (QAccessibleInterface *window = QAccessible::queryAccessibleInterface(popup))
                    return window->focusChild() ? window->focusChild() : window;
            }
        }
        return QAccessibleApplication::focusChild();
    }
};

QAccessibleInterface *applicationFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("QApplication") && object == qApp)
        return new ApplicationWithPopups;
    // Both windows are windows to a screen reader (Qt would call a plain widget a filler).
    if (className == QLatin1String("PanelWindow") || className == QLatin1String("SettingsView"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    // A line between sections is a separator, not an empty frame.
    if (className == QLatin1String("QFrame")) {
        auto *frame = static_cast<QFrame *>(object);
        if (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine)
            return new QAccessibleWidget(frame, QAccessible::Separator);
    }
    return nullptr;
}

} // namespace

void installApplicationAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(applicationFactory);
        return true;
    }();
    Q_UNUSED(installed);
    PanelAccessibility::install();
}
