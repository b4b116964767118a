#include "panel/footer_card.h"

#include "panel/panel_colors.h"
#include "panel/panel_painting.h"
#include "panel/quit_button.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

FooterCard::FooterCard(const AppLocalization *localization, QWidget *parent)
    : QWidget(parent), m_quit(new QuitButton(localization, this))
{
    // A normal quit: the event loop ends and the application returns from exec().
    connect(m_quit, &QAbstractButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void FooterCard::setColorScheme(ColorScheme scheme)
{
    m_colorScheme = scheme;
    m_quit->setColorScheme(scheme);
    update();
}

void FooterCard::refreshTexts()
{
    m_quit->refreshText();
    placeQuitButton();
}

int FooterCard::cardHeight()
{
    const int labelHeight = int(std::ceil(QFontMetricsF(QuitButton::labelFont()).height()));
    return inset + dividerHeight + spacing + labelHeight + inset;
}

void FooterCard::resizeEvent(QResizeEvent *)
{
    placeQuitButton();
}

void FooterCard::placeQuitButton()
{
    // The label, not the ring's margin around it, sits at the inset.
    m_quit->move(width() - inset - m_quit->width() + QuitButton::padding,
                 inset + dividerHeight + spacing - QuitButton::padding);
}

void FooterCard::paintEvent(QPaintEvent *)
{
    const PanelColors colors(m_colorScheme);
    QPainter painter(this);
    PanelPainting::paintCardChrome(&painter, QRectF(rect()), colors.cardFill, colors.outline);
    painter.fillRect(QRectF(inset, inset, width() - 2 * inset, dividerHeight), colors.divider);
}
