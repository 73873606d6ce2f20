/*
 * Builds one checkable button for each coupon that Coupons::orderOffer offers, and one more for
 * each coupon found by number. getOrderHead turns the checked button into the order head's coupon.
 * Each button carries its coupon as JSON in a property, so couponButtons is the only list needed
 * to read the choice. The button group's exclusivity is switched on each press, so a touch can
 * either pick one coupon or untick the picked one. slot_init, run later by a timer, moves the
 * coupon grid into a scroll area.
 */
#include "cart/POS_Dlg_OrderHead_Edit.h"

#include "cart/CouponEntry.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_OrderHead_Edit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using CouponEntry::COUPON_PROPERTY;
const int INIT_DELAY_MS = 500;

CouponDefinition buttonCoupon(const QPushButton *button)
{
    // Rebuilds the definition from the JSON that addCouponButton stored on the button.
    return CouponDefinition(button->property(COUPON_PROPERTY).toJsonObject());
}

} // namespace

POS_Dlg_OrderHead_Edit::POS_Dlg_OrderHead_Edit(
    OrderHeadCreateRequest head, NativeMember member, QWidget *parent)
    : QDialog(parent)
    , orderHead(std::move(head))
    , ui(new Ui::POS_Dlg_OrderHead_Edit_Class())
    , member(std::move(member))
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowState(Qt::WindowFullScreen);

    ui->wg_left->hide();
    ui->btn_keyboard->hide();
    ui->wg_keyboard->hide();

    // The form's btn_coupon is deleted and its pointer nulled; every coupon button shown is made
    // in code.
    delete ui->btn_coupon;
    ui->btn_coupon = nullptr;
    ui->gl_coupon->setAlignment(Qt::AlignLeft);
    couponGroup = new QButtonGroup(this);
    // The group starts non-exclusive, so calling setChecked on the offer's buttons does not
    // uncheck the ones set earlier.
    couponGroup->setExclusive(false);

    const Coupons::Offer offer = Coupons::orderOffer(PosSession::current(),
        this->member.getCouponEntityList(), orderHead.getPromotionObjectId());
    if (!offer.columnVisible) {
        ui->lbl_coupon->hide();
        ui->wg_coupon->hide();
    }
    for (int k = 0; k < offer.buttons.size(); ++k)
        addCouponButton(offer.buttons.at(k), offer.checked.at(k));

    QTimer::singleShot(INIT_DELAY_MS, this, &POS_Dlg_OrderHead_Edit::slot_init);
}

POS_Dlg_OrderHead_Edit::~POS_Dlg_OrderHead_Edit() = default;

OrderHeadCreateRequest POS_Dlg_OrderHead_Edit::getOrderHead() const
{
    // The coupon is read from the buttons at call time, not from a stored choice.
    return Coupons::writeOrderHead(orderHead, getSelectedCoupon());
}

CouponDefinition POS_Dlg_OrderHead_Edit::getSelectedCoupon() const
{
    for (QPushButton *button : couponButtons) {
        if (button->isChecked() && !button->property(COUPON_PROPERTY).isNull())
            return buttonCoupon(button);
    }
    return CouponDefinition(QString());
}

void POS_Dlg_OrderHead_Edit::addCouponButton(const CouponDefinition &definition, bool checked)
{
    const Coupons::OrderButtonLook look = Coupons::orderButtonLook(definition);
    const QString captionStyle
        = QStringLiteral("QLabel{font: 14pt '微软雅黑'; color: %1;}").arg(look.colour);
    const QString valueText
        = QStringLiteral("<html><head/><body><p><span style=\" font-family:'微软雅黑'; "
                         "font-size:32pt; color:%1;\">%2</span><span style=\" "
                         "font-family:'微软雅黑'; font-size:14pt; "
                         "vertical-align:sub; color:%1;\">%3</span></p></body></html>")
              .arg(look.colour, look.benefit.toHtmlEscaped(), look.benefitUnit.toHtmlEscaped());

    auto *button = new QPushButton(this);
    // Names P1, P2 and so on let the style sheet below target only this button, so its border
    // image does not spill onto the child labels.
    button->setObjectName(QStringLiteral("P%1").arg(++nextButtonNumber));
    couponGroup->addButton(button);
    button->setFixedSize(270, 94);
    button->setStyleSheet(QStringLiteral("QPushButton#%1{font-size:16px;border-image: "
                                         "url(:/POS/Resource/%2.png)};")
                              .arg(button->objectName(), look.picture));
    button->setCheckable(true);
    button->setFlat(true);
    button->show();
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty(COUPON_PROPERTY, QVariant(definition.toJsonObject()));
    const int n = ui->gl_coupon->count();
    // Three buttons to a row: with four items already in the grid, the next one goes to row 1,
    // column 1.
    ui->gl_coupon->addWidget(button, n / 3, n % 3);

    auto *mark = new QLabel(button);
    mark->setObjectName(QStringLiteral("lbl_mark"));
    mark->setPixmap(QPixmap(QStringLiteral(":/POS/Resource/角标.png")).scaled(34, 34));
    mark->setFixedSize(34, 34);
    mark->move(button->width() - mark->width() - 1, 1);
    mark->hide();
    // This is connected before setChecked below, so a button created checked shows its corner mark
    // at once.
    connect(button, &QPushButton::toggled, mark, &QLabel::setVisible);

    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(20, 0, 20, 0);
    auto *column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    auto *name = new QLabel(button);
    name->setObjectName(QStringLiteral("lbl_coupon_name"));
    name->setStyleSheet(
        QStringLiteral("QLabel\n{\n\tfont: 16pt '微软雅黑';\n\tcolor: #333333;\n}"));
    name->setAlignment(Qt::AlignBottom);
    auto *kind = new QLabel(look.kindCaption, button);
    kind->setObjectName(QStringLiteral("lbl_coupon_kind"));
    kind->setStyleSheet(captionStyle);
    kind->setAlignment(Qt::AlignTop);
    column->addWidget(name);
    column->addWidget(kind);
    auto *value = new QLabel(valueText, button);
    value->setObjectName(QStringLiteral("lbl_coupon_value"));
    row->addLayout(column);
    row->addWidget(value);
    name->setText(
        name->fontMetrics().elidedText(definition.getName(), Qt::ElideRight, name->width() - 40));
    name->setToolTip(definition.getName());

    button->setChecked(checked);
    // pressed and released bracket each touch, so the group's exclusivity can be switched around
    // it.
    connect(button, &QPushButton::pressed, this, &POS_Dlg_OrderHead_Edit::slot_btnCheck_pressed);
    connect(button, &QPushButton::released, this, &POS_Dlg_OrderHead_Edit::slot_btnCheck_released);
    couponButtons.append(button);
}

void POS_Dlg_OrderHead_Edit::on_btn_close_clicked()
{
    done(-1);
}

void POS_Dlg_OrderHead_Edit::on_btn_ok_clicked()
{
    done(1);
}

// A touch on the checked coupon must uncheck it, which an exclusive group does not allow.
void POS_Dlg_OrderHead_Edit::slot_btnCheck_pressed()
{
    const auto *button = qobject_cast<QPushButton *>(sender());
    // Pressing an unchecked button keeps the group exclusive, so checking it unchecks the others.
    // Pressing the checked one lifts exclusivity, so the click can clear it.
    couponGroup->setExclusive(!(button && button->isChecked()));
}

void POS_Dlg_OrderHead_Edit::slot_btnCheck_released()
{
    // The click toggles the button before released is emitted, so the group is exclusive again for
    // the next touch and for coupons added by number.
    couponGroup->setExclusive(true);
}

void POS_Dlg_OrderHead_Edit::on_ledt_input_returnPressed()
{
    // The number typed or scanned is looked up through CouponEntry. The lookup gets whether the
    // reply failed, its result and the coupons already shown, and a coupon it accepts is added as
    // a checked button.
    const CloudResult reply = CouponEntry::find(ui->ledt_input);
    const Coupons::Lookup lookup = Coupons::orderLookup(PosSession::current(), !reply.ok(),
        reply.result(), CouponEntry::shownCoupons(couponButtons));
    CouponEntry::apply(lookup, ui->ledt_input,
        [this](const CouponDefinition &coupon) { addCouponButton(coupon, true); });
}

// The scroll area takes the grid's size once, so coupons found by number later make it scroll.
void POS_Dlg_OrderHead_Edit::slot_init()
{
    couponArea = new QScrollArea(this);
    couponArea->setObjectName(QStringLiteral("couponArea"));
    const QSize hint = ui->gl_coupon->sizeHint();
    // The area's size is fixed once from the grid's hint, plus 50 pixels of width. Later buttons
    // grow the content, not the area.
    couponArea->setFixedSize(hint.width() + 50, hint.height());
    auto *content = new QWidget();
    // The grid has to leave verticalLayout_5 and lose its parent before another widget can take it
    // as its layout.
    ui->verticalLayout_5->removeItem(ui->gl_coupon);
    ui->gl_coupon->setParent(nullptr);
    content->setLayout(ui->gl_coupon);
    couponArea->setWidget(content);
    couponArea->setWidgetResizable(true);
    ui->verticalLayout_5->insertWidget(2, couponArea);
}
