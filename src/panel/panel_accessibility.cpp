#include "panel/panel_accessibility.h"

#include "localization/app_localization.h"
#include "panel/now_playing_card.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <array>
#include <cmath>

namespace {

enum class Part { heading, progress, title, position };

// One painted element of the card. It has no QObject of its own, so the card's interface
// creates, registers and deletes it.
class CardPartAccessible : public QAccessibleInterface, public QAccessibleValueInterface
{
public:
    CardPartAccessible(NowPlayingCard *card, Part part) : m_card(card), m_part(part) {}

    bool isValid() const override { return !m_card.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_card ? m_card->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_card ? QAccessible::queryAccessibleInterface(m_card.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        if (!m_card)
            return {};
        switch (kind) {
        case QAccessible::Name: return name();
        case QAccessible::Value: return valueText();
        case QAccessible::Description:
            return m_part == Part::position
                ? m_card->localization()->accessibleText(AccessibleTextKey::playlistPosition)
                : QString();
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!m_card)
            return {};
        const QRect local = localRect().toAlignedRect();
        return QRect(m_card->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        switch (m_part) {
        case Part::heading: return QAccessible::Heading;
        case Part::progress: return QAccessible::ProgressBar;
        case Part::title:
        case Part::position: return QAccessible::StaticText;
        }
        return QAccessible::StaticText;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_card || !m_card->isVisible();
        state.readOnly = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface && m_part == Part::progress)
            return static_cast<QAccessibleValueInterface *>(this);
        return nullptr;
    }

    // The progress bar's value, in percent.
    QVariant currentValue() const override { return m_card ? m_card->progress() * 100.0 : 0.0; }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

    QString name() const
    {
        switch (m_part) {
        case Part::heading: return m_card->headingText();
        case Part::progress:
            return m_card->localization()->accessibleText(AccessibleTextKey::playbackProgress);
        case Part::title: return m_card->titleText();
        case Part::position: return m_card->positionText();
        }
        return {};
    }

private:
    QString valueText() const
    {
        if (m_part == Part::progress)
            return QStringLiteral("%1%").arg(std::lround(m_card->progress() * 100.0));
        return name();
    }

    QRectF localRect() const
    {
        switch (m_part) {
        case Part::heading: return m_card->headingRect();
        case Part::progress: return m_card->progressBarRect();
        case Part::title: return m_card->titleRect();
        case Part::position: return m_card->positionRect();
        }
        return {};
    }

    QPointer<NowPlayingCard> m_card;
    Part m_part;
};

// The card: its painted parts and its buttons, in reading order (heading, progress bar, title,
// previous, play/pause, next, position).
class NowPlayingCardAccessible : public QAccessibleWidget
{
public:
    explicit NowPlayingCardAccessible(NowPlayingCard *card)
        : QAccessibleWidget(card, QAccessible::Grouping)
    {
        for (Part part : {Part::heading, Part::progress, Part::title, Part::position}) {
            auto *interface = new CardPartAccessible(card, part);
            m_parts[size_t(part)] = interface;
            m_ids[size_t(part)] = QAccessible::registerAccessibleInterface(interface);
            m_announced[size_t(part)] = interface->name();
        }
    }

    ~NowPlayingCardAccessible() override
    {
        // Registered interfaces belong to Qt's cache; it deletes them.
        for (QAccessible::Id id : m_ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget())
            return static_cast<NowPlayingCard *>(widget())->headingText();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return leading + QAccessibleWidget::childCount() + 1; }

    QAccessibleInterface *child(int index) const override
    {
        const int buttons = QAccessibleWidget::childCount();
        if (index < 0 || index >= childCount())
            return nullptr;
        if (index < leading)
            return m_parts[size_t(leadingParts[size_t(index)])];
        if (index < leading + buttons)
            return QAccessibleWidget::child(index - leading);
        return m_parts[size_t(Part::position)];
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < leading; ++i) {
            if (child == m_parts[size_t(leadingParts[size_t(i)])])
                return i;
        }
        if (child == m_parts[size_t(Part::position)])
            return childCount() - 1;
        const int index = QAccessibleWidget::indexOfChild(child);
        return index < 0 ? -1 : index + leading;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (CardPartAccessible *part : m_parts) {
            if (part->rect().contains(x, y))
                return part;
        }
        return QAccessibleWidget::childAt(x, y);
    }

    CardPartAccessible *part(Part which) const { return m_parts[size_t(which)]; }

    // Announces the painted texts whose names differ from what was last announced.
    void announceTextChanges()
    {
        for (Part which : {Part::heading, Part::title, Part::position}) {
            const QString name = part(which)->name();
            if (name == m_announced[size_t(which)])
                continue;
            m_announced[size_t(which)] = name;
            QAccessibleEvent event(part(which), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }

private:
    static constexpr int leading = 3;
    static constexpr std::array<Part, leading> leadingParts{Part::heading, Part::progress,
                                                            Part::title};

    std::array<CardPartAccessible *, 4> m_parts{};
    std::array<QAccessible::Id, 4> m_ids{};
    std::array<QString, 4> m_announced;
};

QAccessibleInterface *panelFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("NowPlayingCard"))
        return new NowPlayingCardAccessible(static_cast<NowPlayingCard *>(object));
    return nullptr;
}

NowPlayingCardAccessible *cardInterface(NowPlayingCard *card)
{
    if (!QAccessible::isActive())
        return nullptr;
    return dynamic_cast<NowPlayingCardAccessible *>(QAccessible::queryAccessibleInterface(card));
}

} // namespace

namespace PanelAccessibility {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(panelFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void cardTextsChanged(NowPlayingCard *card)
{
    if (NowPlayingCardAccessible *interface = cardInterface(card))
        interface->announceTextChanges();
}

void progressChanged(NowPlayingCard *card)
{
    if (NowPlayingCardAccessible *interface = cardInterface(card)) {
        QAccessibleValueChangeEvent event(interface->part(Part::progress), card->progress() * 100.0);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace PanelAccessibility
