#include "settings/settings_view.h"

#include "appearance/app_palette.h"
#include "localization/app_localization.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The application font (with the Han face of the display language) at a size and weight.
void applyFont(QLabel *label, qreal pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    label->setFont(font);
}

QLabel *makeLabel(qreal pixelSize, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    applyFont(label, pixelSize, weight);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The desktop's own label and separator colours are not known for a scheme we were told about
// rather than asked the desktop for, so use the usual neutral ones of each scheme.
QColor defaultTextColor(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor::fromRgbF(1, 1, 1, 0.85f)
                                       : QColor::fromRgbF(0, 0, 0, 0.85f);
}

QColor separatorColor(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor::fromRgbF(1, 1, 1, 0.1f)
                                       : QColor::fromRgbF(0, 0, 0, 0.1f);
}

} // namespace

SettingsView::SettingsView(AppLocalization *localization, QWidget *parent)
    : QWidget(parent),
      m_localization(localization),
      m_title(makeLabel(24, QFont::DemiBold, this)),
      m_description(makeLabel(14, QFont::Medium, this)),
      m_divider(new QFrame(this)),
      m_languageTitle(makeLabel(13, QFont::DemiBold, this)),
      m_languageName(makeLabel(12, QFont::Medium, this))
{
    // The product name is the same in every language.
    m_title->setText(QStringLiteral("Solvane"));
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Plain);
    m_divider->setLineWidth(1);
    m_divider->setFixedHeight(1);

    auto *content = new QVBoxLayout(this);
    content->setContentsMargins(padding, padding, padding, padding);
    content->setSpacing(16);
    content->addWidget(m_title);
    content->addWidget(m_description);
    content->addWidget(m_divider);

    auto *row = new QHBoxLayout;
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(m_languageTitle);
    column->addWidget(m_languageName);
    row->addLayout(column, 1);
    row->addStretch(0);
    content->addLayout(row);

    // The store announces before it changes: read the new texts once back in the event loop.
    connect(localization, &AppLocalization::objectWillChange, this, &SettingsView::scheduleRefresh);
    // A font set on a widget keeps its families when the application font changes later (the
    // Han face follows the language): set the labels' fonts again.
    connect(qApp, &QGuiApplication::fontChanged, this, &SettingsView::applyFonts);
    applyColors();
    refreshTexts();
}

void SettingsView::setColorScheme(ColorScheme scheme)
{
    m_colorScheme = scheme;
    applyColors();
    update();
}

void SettingsView::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, &SettingsView::refreshTexts, Qt::QueuedConnection);
}

void SettingsView::refreshTexts()
{
    m_refreshPending = false;
    m_description->setText(m_localization->text(L10nKey::menuBarSubtitle));
    m_languageTitle->setText(m_localization->text(L10nKey::languageTitle));
    m_languageName->setText(m_localization->nativeName(m_localization->effectiveLanguage()));
    // Fixed width; the height follows the wrapped texts.
    layout()->activate();
    setFixedSize(viewWidth, layout()->heightForWidth(viewWidth));
}

void SettingsView::applyColors()
{
    const AppPalette palette(m_colorScheme);
    setTextColor(m_title, palette.primaryText);
    setTextColor(m_description, palette.secondaryText);
    setTextColor(m_languageTitle, defaultTextColor(m_colorScheme));
    setTextColor(m_languageName, palette.secondaryText);
    setTextColor(m_divider, separatorColor(m_colorScheme));
    // What the window shows before the first paint (mapping, resizing) is the canvas too.
    QPalette own = QWidget::palette();
    own.setColor(QPalette::Window, palette.canvas);
    setPalette(own);
}

void SettingsView::applyFonts()
{
    applyFont(m_title, 24, QFont::DemiBold);
    applyFont(m_description, 14, QFont::Medium);
    applyFont(m_languageTitle, 13, QFont::DemiBold);
    applyFont(m_languageName, 12, QFont::Medium);
    scheduleRefresh();
}

void SettingsView::keyPressEvent(QKeyEvent *event)
{
    const bool closeKey = event->matches(QKeySequence::Cancel)
        || (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier);
    if (closeKey) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsView::paintEvent(QPaintEvent *)
{
    // A framed window of the desktop: the canvas covers it to the edge. Rounded corners here
    // would leave the window's own grey in the corners, since nothing is see-through.
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette(m_colorScheme).canvas);
}
