/*
 * Stacks a form's controls in one column that ends in a grey strip of buttons, watches double
 * clicks for the hidden corner, and fixes the window's size when it is first shown. Derived forms
 * add their controls through InsertClientWidget and must call SetSizeable before the window is
 * shown, because showEvent reads the flag.
 */
#include "forms/BtnPanelBaseFrm.h"

#include "core/DeveloperAccess.h"
#include "core/nvkDebugUtils.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
constexpr int CornerSize = 10;
}

TFrmBtnPanelBase::TFrmBtnPanelBase(Creation creation, QWidget *Owner)
    : TFrmBase(creation, Owner),
      formLayout_(new QVBoxLayout(this)),
      pnlBotones_(new QWidget(this))
{
    formLayout_->setContentsMargins(0, 0, 0, 0);
    formLayout_->setSpacing(0);
    pnlBotones_->setObjectName(QStringLiteral("pnlBotones"));
    pnlBotones_->setFixedHeight(41);
    QPalette grey = pnlBotones_->palette();
    grey.setColor(QPalette::Window, QColor(210, 210, 210));
    grey.setColor(QPalette::Button, QColor(210, 210, 210));
    pnlBotones_->setPalette(grey);
    pnlBotones_->setAutoFillBackground(true);
    formLayout_->addWidget(pnlBotones_);
}

void TFrmBtnPanelBase::InsertClientWidget(QWidget *Widget, int Stretch)
{
    formLayout_->insertWidget(formLayout_->indexOf(pnlBotones_), Widget, Stretch);
}

void TFrmBtnPanelBase::pnlBotonesDblClick(const QPoint &GlobalPos)
{
    const QPoint pos = pnlBotones_->mapFromGlobal(GlobalPos);
    // Only upper bounds are tested: a click above the panel maps to a negative y, so x alone
    // decides there.
    if (pos.x() > CornerSize || pos.y() > CornerSize)
        return;
    if (IsDebugMode() || CodigoDesarrolladorConfirmado())
        OpenDeveloperTools();
}

bool TFrmBtnPanelBase::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first: children added while the constructor runs arrive before pnlBotones_ is set.
    if (event->type() == QEvent::MouseButtonDblClick && watched == pnlBotones_)
        pnlBotonesDblClick(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    return TFrmBase::eventFilter(watched, event);
}

void TFrmBtnPanelBase::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, such as a restore after minimizing, and
    // must not fix the size again.
    if (!sizeable_ && !event->spontaneous())
        setFixedSize(size());
    TFrmBase::showEvent(event);
}
