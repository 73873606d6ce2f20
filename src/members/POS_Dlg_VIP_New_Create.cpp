/*
 * Member form for creating or editing a member, in two pages. The constructor lays out the frame
 * and loads the level and source lists through MemberFormLoad, closing with -1 when that fails. It
 * then fills the form from the stored member or with new-member defaults, and builds a MemberSave
 * with the terminal values, the recharge rule, the member and its address record. On finish,
 * formFields copies every entry into a MemberFormFields and MemberSave::save runs the checks and
 * cloud calls; the dialog closes with 1 only on Saved. An application-wide event filter turns
 * Enter into the next or finish button, and the card-number field checks for duplicates and
 * fetches new numbers asynchronously.
 */
#include "members/POS_Dlg_VIP_New_Create.h"

#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "config/DeviceConfig.h"
#include "core/clock.h"
#include "core/helpers.h"
#include "core/logging.h"
#include "devices/MifareReader.h"
#include "devices/POS_Dlg_CardReader_Universal.h"
#include "dialogs/POS_Dlg_Input.h"
#include "dialogs/POS_Dlg_Keyboard3.h"
#include "dialogs/POS_Dlg_Message.h"
#include "dialogs/rights.h"
#include "members/MemberFormLoad.h"
#include "members/MemberFormRules.h"
#include "members/MemberRegions.h"
#include "orders/paymentmethod.h"
#include "records/MemberRequests.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_VIP_New_Create.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIntValidator>
#include <QKeyEvent>
#include <QPointer>
#include <QRegExpValidator>
#include <QScreen>
#include <utility>

namespace {

const QString NEW_MEMBER_TITLE = QStringLiteral("注册新会员");
const QString EDIT_MEMBER_TITLE = QStringLiteral("编辑会员");
const QString BACK_TEXT = QStringLiteral("返回上一步");

// The "id" text of the record of the combo's item.
QString recordIdAt(const QComboBox *combo, int index)
{
    // The item's data is the record's JSON. The id goes through QVariant, so a numeric id and a
    // text id both come back as text.
    return combo->itemData(index).toJsonObject().value(QStringLiteral("id")).toVariant().toString();
}

// Selects the last item with that text; without one the selection stays.
void selectLastText(QComboBox *combo, const QString &text)
{
    // Searches from the end, so the last of several equal texts wins; the loop stops before index
    // 0, which holds a placeholder.
    for (int i = combo->count() - 1; i > 0; --i) {
        if (combo->itemText(i) == text) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

// The item of the combo whose record's "id" text is the id; -1 when none is.
int findRecordId(const QComboBox *combo, const QString &id)
{
    // Index 0 is the placeholder and is never matched.
    for (int i = 1; i < combo->count(); ++i) {
        if (recordIdAt(combo, i) == id)
            return i;
    }
    return -1;
}

QString recordIdOf(const QComboBox *combo)
{
    // The placeholder, or no selection at all (-1), gives an empty id.
    if (combo->currentIndex() <= 0)
        return QString();
    return recordIdAt(combo, combo->currentIndex());
}

template<typename Record> void appendRecords(QComboBox *combo, const QVector<Record> &records)
{
    // Each item's data is the record's JSON, which recordIdAt and recordIdOf read back.
    for (const Record &record : records)
        combo->addItem(record.getName(), record.toJsonObject());
}

void fillRegions(QComboBox *combo, const QString &placeholder, const QVector<QJsonObject> &records)
{
    // Clearing drops the previous parent's children. The placeholder goes back at index 0, so the
    // index rules of the helpers above hold.
    combo->clear();
    combo->addItem(placeholder);
    for (const QJsonObject &record : records)
        combo->addItem(record.value(QStringLiteral("name")).toString(), record);
}

} // namespace

POS_Dlg_VIP_New_Create::POS_Dlg_VIP_New_Create(
    const QJsonObject &member, bool openCard, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint)
    , ui(new Ui::POS_Dlg_VIP_New_Create_Class)
    , currentMember(member)
{
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    // Key presses reach the focused child first; the application hands them here before that.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
    // The result stays 1 unless the list load below fails and sets -1.
    setResult(1);
    // Set before the lists are filled, because the level slot asks for the right only when the
    // member has a non-empty id.
    existingMember = currentMember.hasId() && !currentMember.getId().isEmpty();
    // Signals stay off while the level list is filled and preselected, so none of that counts as a
    // cashier's change needing authorisation. They come back on at the end of the constructor.
    ui->cb_level->blockSignals(true);
    placeFrame();

    connect(ui->ckbx_enable_transactionPwd, &QCheckBox::clicked, ui->ledt_transactionPwd,
        &QLineEdit::setEnabled);
    // Each pair gets its own QButtonGroup, which makes its two buttons exclusive.
    for (const auto &pair :
        { std::make_pair(ui->btn_female, ui->btn_male), std::make_pair(ui->btn_cash, ui->btn_bank),
            std::make_pair(ui->btn_gregorian, ui->btn_lunar) }) {
        auto *group = new QButtonGroup(this);
        group->addButton(pair.first);
        group->addButton(pair.second);
    }
    ui->stackedWidget->setCurrentWidget(ui->pageFirst);
    // The certificate row stays hidden until the add-certificate button fills and shows it.
    ui->cbx_certificate_type->hide();
    ui->ledt_certificate_number->hide();
    ui->cbx_certificate_type->addItem(QStringLiteral("证件类型"));

    // Month accepts 1 to 12 and day 1 to 31; the day is not checked against the month here.
    ui->ledt_month->setValidator(new QIntValidator(1, 12, this));
    ui->ledt_day->setValidator(new QIntValidator(1, 31, this));
    // The accepted range is "0" to "u" (digits, capitals, the small letters a to u and the signs
    // between them): what member cards and pads have always taken as a transaction password.
    ui->ledt_transactionPwd->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("[0-u]+"), Qt::CaseSensitive), this));

    const std::optional<MemberFormLoad::Lists> lists = MemberFormLoad::load(*this);
    // A failed load returns before m_save is built; member() then falls back to the member the
    // form was opened with.
    if (!lists) {
        setResult(-1);
        return;
    }
    rechargeRule = lists->rule;
    for (const MemberVocation &vocation : terminalDetail().getMemberVocationList())
        ui->cb_vocation->addItem(vocation.getName(), vocation.toJsonObject());
    appendRecords(ui->cb_source, lists->sourceTypes);
    appendRecords(ui->cb_level, lists->levels);
    for (const QJsonObject &province : MemberRegions::provinces())
        ui->cb_province->addItem(province.value(QStringLiteral("name")).toString(), province);

    // A non-zero id means editing; anything else gets the new-member defaults.
    if (MemberSave::isStored(currentMember))
        setUpdateData();
    else
        setNewMemberDefaults();

    // Cash is the preselected payment in both modes.
    ui->btn_cash->setChecked(true);
    // Opening a card forces the card box on and locks it, so the cashier cannot untick it.
    if (openCard) {
        ui->ckbx_card_vip->setChecked(true);
        ui->ckbx_card_vip->setEnabled(false);
        ui->ledt_number->setPlaceholderText(QStringLiteral("卡号必填"));
    }
    // The card-making button is shown only when a card reader type is configured.
    ui->btn_card_make->setVisible(!cardReaderType().isEmpty());
    ui->cb_level->blockSignals(false);
    MemberFormScreen &screen = *this;
    // Built last, so it receives the address record that setUpdateData may have loaded into
    // location.
    m_save
        = std::make_unique<MemberSave>(screen, terminal(), rechargeRule, currentMember, location);
}

POS_Dlg_VIP_New_Create::~POS_Dlg_VIP_New_Create()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

NativeMember POS_Dlg_VIP_New_Create::member() const
{
    // After a save this is MemberSave's member, which may be a newly created member with its card
    // number; before that, it is the member the form opened with.
    return m_save ? m_save->member() : currentMember;
}

void POS_Dlg_VIP_New_Create::setMemberSourceTypes(const QVector<MemberSourceType> &sourceTypes)
{
    MemberFormLoad::setMemberSourceTypes(sourceTypes);
}

PosDetail POS_Dlg_VIP_New_Create::terminalDetail()
{
    return PosSession::current().getPosDetail();
}

MemberSave::Terminal POS_Dlg_VIP_New_Create::terminal()
{
    MemberSave::Terminal values;
    const PosSession &session = PosSession::current();
    // Read from the session at each call, so the values match the moment of the save setup.
    values.shopId = session.getPosDetail().getPos().getShopId();
    values.shiftType = session.getShiftType();
    values.tenantId = session.getPassport().getTenantId();
    values.cashAccountId = findPaymentMethod(QStringLiteral("CASH")).getCapitalAccountId();
    values.bankAccountId = findPaymentMethod(QStringLiteral("BANK")).getCapitalAccountId();
    // Today's date in the "yyyyMMdd" form that MemberSave::Terminal expects.
    values.dateId = PosClock::now().date().toString(QStringLiteral("yyyyMMdd"));
    return values;
}

void POS_Dlg_VIP_New_Create::placeFrame()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1024×768 area is assumed.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    setFixedSize(area.size());
    const QRect frame = MemberFormRules::frameGeometry(area.size());
    const int x = frame.x();
    const int y = frame.y();
    ui->widget->setFixedSize(frame.size());
    ui->widget->move(frame.topLeft());
    // Head, back and close are placed relative to the frame and raised above it. For example, a
    // frame at x 100 that is 800 wide puts the close button at 100 + 800 - 89 = 811.
    ui->lb_head->move(x - 20, y + 20);
    ui->btn_previous->move(x + 20, y + 20);
    ui->btn_close->move(x + frame.width() - 89, y + 20);
    ui->lb_head->raise();
    ui->btn_previous->raise();
    ui->btn_close->raise();
}

void POS_Dlg_VIP_New_Create::setNewMemberDefaults()
{
    // The number arrives after the form opened: it fills the field only while that is empty.
    const QPointer<POS_Dlg_VIP_New_Create> form(this);
    // The callback may run after the dialog is gone; the QPointer becomes null then and the
    // callback does nothing.
    MemberFormLoad::peekNextCardNumber(*this, [form](const QString &number) {
        if (!form)
            return;
        // An empty number is ignored, and a number the cashier has already typed is not
        // overwritten.
        if (!number.isEmpty() && form->ui->ledt_number->text().isEmpty())
            form->ui->ledt_number->setText(number);
        // State 0 hides the button that fetches another number.
        if (PosSession::current().nextCardNumberState == 0)
            form->ui->btn_updateCardNumber->hide();
    });
    // The province is chosen before the city: choosing it fills the city list through its slot, so
    // the city can only be found afterwards.
    if (!PosSession::current().locationRegionId.isEmpty()) {
        selectRegion(ui->cb_province, PosSession::current().locationRegionId.toLongLong());
        if (!PosSession::current().locationCityId.isEmpty())
            selectRegion(ui->cb_city, PosSession::current().locationCityId.toLongLong());
    }
    // A new member starts with the card box ticked; name and phone start prefilled for the cashier
    // to overwrite.
    ui->ckbx_card_vip->setChecked(true);
    ui->ledt_name->setText(QStringLiteral("待补充"));
    ui->ledt_phone->setText(QStringLiteral("13300000000"));
    ui->ckbx_Invoiced->setChecked(false);
    selectLastText(ui->cb_level, QStringLiteral("普通会员"));
    selectLastText(ui->cb_source, QStringLiteral("单次消费满200元"));
    ui->ledt_number->setFocus();
}

void POS_Dlg_VIP_New_Create::selectRegion(QComboBox *combo, qint64 id)
{
    for (int i = 1; i < combo->count(); ++i) {
        if (MemberRegions::idOf(combo->itemData(i).toJsonObject()) == id) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void POS_Dlg_VIP_New_Create::setUpdateData()
{
    ui->btn_previous->setText(EDIT_MEMBER_TITLE);
    ui->ledt_name->setText(currentMember.getName());
    ui->ledt_certificate_number->setText(currentMember.getPaperNumber());
    ui->ledt_phone->setText(currentMember.getMobilePhone());
    ui->ledt_mail->setText(currentMember.getEmail());
    ui->ledt_number->setText(currentMember.getCardNumber());
    const QString calendar = currentMember.getBirthdateType();
    // Gregorian unless the stored type is exactly "LUNAR".
    ui->btn_gregorian->setChecked(true);
    if (calendar == QLatin1String("LUNAR"))
        ui->btn_lunar->setChecked(true);
    // Written as numbers, so a birth field stored as 0 shows "0".
    ui->ledt_year->setText(QString::number(currentMember.getBirthYear()));
    ui->ledt_month->setText(QString::number(currentMember.getBirthMonth()));
    ui->ledt_day->setText(QString::number(currentMember.getBirthDate()));
    ui->txtedt_remarks->setPlainText(currentMember.getRemark());
    for (const auto &pair : { std::make_pair(ui->cb_level, currentMember.getLevelId()),
             std::make_pair(ui->cb_source, currentMember.getSourceTypeId()),
             std::make_pair(ui->cb_vocation, currentMember.getVocationId()) }) {
        // An id that is not in the list, or an empty id, leaves that combo as it was.
        const int index = findRecordId(pair.first, pair.second);
        if (index > 0)
            pair.first->setCurrentIndex(index);
    }
    // Editing a member whose card is open locks the card part: the number, the box and the deposit
    // cannot be changed.
    if (currentMember.hasIsOpenCard() && currentMember.getIsOpenCard()) {
        ui->widget_card_open->setEnabled(false);
        ui->ledt_number->setReadOnly(true);
        ui->ledt_number->setEnabled(false);
        ui->ckbx_card_vip->setEnabled(false);
        ui->ledt_deposit->setEnabled(false);
        ui->ckbx_card_vip->setChecked(true);
    } else {
        ui->ckbx_card_vip->setChecked(false);
    }
    if (currentMember.getSex() == QLatin1String("M"))
        ui->btn_male->setChecked(true);
    else if (currentMember.getSex() == QLatin1String("F"))
        ui->btn_female->setChecked(true);

    if (currentMember.hasLocationId()) {
        // Fetches the address record by the member's location id; the waiting text shows during
        // the call. A failure is only logged, and the address fields stay empty.
        const CloudResult call = callCloud(QStringLiteral("api.pos.foundation.location.get"),
            QJsonObject { { QStringLiteral("id"), currentMember.getLocationId() } },
            QStringLiteral("更新信息获取中……"));
        if (!call.ok()) {
            POS_LOG(QStringLiteral("获取会员地址失败:")
                + logExcerpt(QString::fromUtf8(call.replyBytes)));
        } else {
            // Kept in location, which MemberSave later receives as the address record the form
            // loaded.
            location = call.response.value(QStringLiteral("location")).toObject();
            ui->cb_country->setCurrentIndex(1);
            // Province, city and district are chosen in that order, because each choice fills the
            // next list through the slots.
            selectRegion(ui->cb_province,
                location.value(QStringLiteral("provinceId")).toVariant().toString().toLongLong());
            selectRegion(ui->cb_city,
                location.value(QStringLiteral("cityId")).toVariant().toString().toLongLong());
            selectRegion(ui->cb_district,
                location.value(QStringLiteral("districtId")).toVariant().toString().toLongLong());
            ui->ledt_address->setText(location.value(QStringLiteral("address")).toString());
        }
    }
    // The level the cloud names the member by wins over its id, as the search row shows it.
    selectLastText(ui->cb_level, currentMember.getLevelName());
    // The source is matched again by id; the loop does not stop, so the last matching item wins.
    for (int i = 1; i < ui->cb_source->count(); ++i) {
        if (recordIdAt(ui->cb_source, i) == currentMember.getSourceTypeId())
            ui->cb_source->setCurrentIndex(i);
    }
}

MemberFormFields POS_Dlg_VIP_New_Create::formFields() const
{
    MemberFormFields form;
    form.name = ui->ledt_name->text();
    // The raw indices travel with the ids so that the checks can tell a placeholder choice apart.
    form.levelIndex = ui->cb_level->currentIndex();
    form.sourceIndex = ui->cb_source->currentIndex();
    form.deposit = ui->ledt_deposit->text();
    form.mail = ui->ledt_mail->text();
    form.phone = ui->ledt_phone->text();
    form.cardBox = ui->ckbx_card_vip->isChecked();
    // Uses member(), so a second press after a partly finished save sees the created member and
    // its card state.
    const NativeMember saved = member();
    form.memberCardOpen = saved.getIsOpenCard();
    form.memberStored = MemberSave::isStored(saved);
    form.cardNumber = ui->ledt_number->text();
    form.certificateRowShown = !ui->cbx_certificate_type->isHidden();
    form.certificateIndex = ui->cbx_certificate_type->currentIndex();
    form.certificateNumber = ui->ledt_certificate_number->text();
    form.levelId = recordIdOf(ui->cb_level);
    form.sourceTypeId = recordIdOf(ui->cb_source);
    form.vocationId = recordIdOf(ui->cb_vocation);
    form.cash = ui->btn_cash->isChecked();
    form.bank = ui->btn_bank->isChecked();
    form.invoiced = ui->ckbx_Invoiced->isChecked();
    form.male = ui->btn_male->isChecked();
    form.female = ui->btn_female->isChecked();
    form.lunar = ui->btn_lunar->isChecked();
    // paperType is set only for a real type; the placeholder leaves it empty.
    if (ui->cbx_certificate_type->currentIndex() > 0)
        form.paperType = ui->cbx_certificate_type->currentData().toString();
    form.birthYear = ui->ledt_year->text();
    form.birthMonth = ui->ledt_month->text();
    form.birthDay = ui->ledt_day->text();
    form.remark = ui->txtedt_remarks->toPlainText();
    // The country counts as chosen for any item after the placeholder.
    form.countryChosen = ui->cb_country->currentIndex() > 0;
    // A region left on its placeholder leaves its id and name empty.
    const auto region = [](const QComboBox *combo, QString &id, QString &name) {
        if (combo->currentIndex() <= 0)
            return;
        id = QString::number(MemberRegions::idOf(combo->currentData().toJsonObject()));
        name = combo->currentText();
    };
    region(ui->cb_province, form.provinceId, form.provinceName);
    region(ui->cb_city, form.cityId, form.cityName);
    region(ui->cb_district, form.districtId, form.districtName);
    form.address = ui->ledt_address->text();
    form.passwordBox = ui->ckbx_enable_transactionPwd->isChecked();
    form.password = ui->ledt_transactionPwd->text();
    return form;
}

bool POS_Dlg_VIP_New_Create::eventFilter(QObject *watched, QEvent *event)
{
    // Seen before the focused child: a focused button would click itself (the close button would
    // drop the entries), the remarks would take a new line. Popups and message boxes are windows
    // of their own and keep their Enter.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pressEnter();
            return true;
        }
    }
    // Every other event passes through unchanged.
    return QDialog::eventFilter(watched, event);
}

void POS_Dlg_VIP_New_Create::pressEnter()
{
    // Enter on the first page moves on; on the second page it saves.
    if (ui->stackedWidget->currentWidget() == ui->pageFirst)
        ui->btn_next->click();
    else
        ui->btn_finish->click();
}

void POS_Dlg_VIP_New_Create::on_btn_close_clicked()
{
    // The close button ends with 0 and saves nothing.
    done(0);
}

void POS_Dlg_VIP_New_Create::on_btn_next_clicked()
{
    ui->btn_previous->setText(BACK_TEXT);
    ui->stackedWidget->setCurrentWidget(ui->pageSecond);
}

void POS_Dlg_VIP_New_Create::on_btn_previous_clicked()
{
    // Acts only on the second page; on the first page the button does nothing.
    if (ui->stackedWidget->currentWidget() != ui->pageSecond)
        return;
    ui->stackedWidget->setCurrentWidget(ui->pageFirst);
    const NativeMember shown = member();
    // The title follows member(), so after a save that created the member it shows the editing
    // title.
    ui->btn_previous->setText(
        shown.hasId() && !shown.getId().isEmpty() ? EDIT_MEMBER_TITLE : NEW_MEMBER_TITLE);
}

void POS_Dlg_VIP_New_Create::on_btn_finish_clicked()
{
    ui->btn_previous->setText(BACK_TEXT);
    // Finish is disabled for the whole save. A press, or Enter through pressEnter, during a
    // waiting dialog then does nothing, because click() on a disabled button is ignored.
    ui->btn_finish->setEnabled(false);
    MemberFormFields form = formFields();
    const MemberSave::Result result = m_save->save(form, PosSession::current().nextCardNumberState);
    // The save may change form.deposit; the field shows whatever the save left there.
    ui->ledt_deposit->setText(form.deposit);
    ui->btn_finish->setEnabled(true);
    if (result == MemberSave::Result::Saved)
        done(1);
}

void POS_Dlg_VIP_New_Create::on_btn_male_toggled(bool checked)
{
    // Unchecks the other sex button whenever this one is checked.
    if (checked)
        ui->btn_female->setChecked(false);
}

void POS_Dlg_VIP_New_Create::on_btn_female_toggled(bool checked)
{
    if (checked)
        ui->btn_male->setChecked(false);
}

void POS_Dlg_VIP_New_Create::on_cb_level_currentIndexChanged(int)
{
    // Only a member with an id needs the level right; for a new member any level may be picked.
    if (!existingMember)
        return;
    bool granted = hasMemberLevelRight();
    // answer 1 grants, 0 gives up, and any other value shows the no-right notice and asks again.
    while (!granted) {
        const int answer = authorizeMemberLevelSet();
        if (answer == 1)
            granted = true;
        else if (answer == 0)
            break;
        else
            showMessage(
                QStringLiteral("提示"), QStringLiteral("你无权限使用此操作，请联系管理员！"));
    }
    // A change stands on the right or a supervisor's approval; otherwise the level goes back.
    if (!granted)
        restoreLevel();
}

void POS_Dlg_VIP_New_Create::restoreLevel()
{
    // Signals are blocked, so restoring the level does not run this slot again.
    const QSignalBlocker block(ui->cb_level);
    // The placeholder is selected first, so a stored level id that is not in the list leaves the
    // placeholder selected.
    ui->cb_level->setCurrentIndex(0);
    const int index = findRecordId(ui->cb_level, currentMember.getLevelId());
    if (index > 0)
        ui->cb_level->setCurrentIndex(index);
}

void POS_Dlg_VIP_New_Create::on_cb_province_currentIndexChanged(int iIndex)
{
    // Going back to the placeholder leaves the city list as it was.
    if (iIndex == 0)
        return;
    fillRegions(ui->cb_city, QStringLiteral("--请选择城市--"),
        MemberRegions::children(
            ui->cb_province->itemData(iIndex).toJsonObject(), QStringLiteral("city")));
}

void POS_Dlg_VIP_New_Create::on_cb_city_currentIndexChanged(int iIndex)
{
    if (iIndex == 0)
        return;
    fillRegions(ui->cb_district, QStringLiteral("--请选择区县--"),
        MemberRegions::children(
            ui->cb_city->itemData(iIndex).toJsonObject(), QStringLiteral("district")));
}

void POS_Dlg_VIP_New_Create::on_ledt_month_editingFinished()
{
    // Padded when the cashier leaves the field, so the saved value has a uniform form.
    ui->ledt_month->setText(MemberFormRules::padMonthOrDay(ui->ledt_month->text()));
}

void POS_Dlg_VIP_New_Create::on_ledt_day_editingFinished()
{
    ui->ledt_day->setText(MemberFormRules::padMonthOrDay(ui->ledt_day->text()));
}

void POS_Dlg_VIP_New_Create::on_btn_addcertificate_clicked()
{
    // Disabled after the first press; clear removes the placeholder added in the constructor
    // before the list is refilled.
    ui->btn_addcertificate->setEnabled(false);
    ui->cbx_certificate_type->show();
    ui->ledt_certificate_number->show();
    ui->cbx_certificate_type->clear();
    ui->cbx_certificate_type->addItem(QStringLiteral("证件类型"));
    ui->cbx_certificate_type->addItem(QStringLiteral("身份证"), QStringLiteral("IDENTITY"));
    ui->cbx_certificate_type->addItem(QStringLiteral("护照"), QStringLiteral("PASSPORT"));
    ui->cbx_certificate_type->addItem(QStringLiteral("通行证"), QStringLiteral("PERMIT"));
}

void POS_Dlg_VIP_New_Create::on_ledt_certificate_number_editingFinished()
{
    const QString number = ui->ledt_certificate_number->text();
    // When the number yields both a month and a day, they overwrite the birth fields; otherwise
    // the fields stay as typed.
    if (const auto date = MemberFormRules::birthMonthAndDay(number)) {
        if (!date->first.isEmpty() && !date->second.isEmpty()) {
            ui->ledt_month->setText(date->first);
            ui->ledt_day->setText(date->second);
        }
    }
    // The number is read untrimmed for the date, then stored trimmed.
    ui->ledt_certificate_number->setText(number.trimmed());
}

void POS_Dlg_VIP_New_Create::on_ckbx_card_vip_clicked()
{
    // The card part is enabled only while the card box is ticked.
    ui->widget_card_open->setEnabled(ui->ckbx_card_vip->isChecked());
}

void POS_Dlg_VIP_New_Create::on_ledt_number_editingFinished()
{
    MemberCardIsExistCheckRequest request;
    request.setCardNumber(ui->ledt_number->text());
    // The check answers later; an answer after the form closed reaches nobody, and the request
    // object goes either way.
    auto *http = new POS_Http(request.method, request.toJsonObject());
    // QOverload picks the (int, QString) form of the signal.
    const auto done = QOverload<int, QString>::of(&POS_Http::signal_request_done);
    connect(http, done, this, &POS_Dlg_VIP_New_Create::slot_http_response);
    // deleteLater is connected to the same signal, so the request object is freed after the
    // response slot has run.
    connect(http, done, http, &QObject::deleteLater);
    http->post(false);
}

void POS_Dlg_VIP_New_Create::slot_http_response(int iRet, QString response)
{
    const QJsonObject reply = stringToJson(response);
    // Only iRet 0 with a result exactly true raises the notice; a failed check or any other reply
    // stays silent.
    if (iRet == 0 && jsonHasValue(reply, QStringLiteral("result"))
        && reply.value(QStringLiteral("result")) == QJsonValue(true))
        showMessage(QStringLiteral("提示"), QStringLiteral("卡号已存在！"));
}

void POS_Dlg_VIP_New_Create::on_btn_card_make_clicked()
{
    POS_Dlg_CardReader_Universal::setTimeOut(-1);
    POS_Dlg_Input input(QStringLiteral("会员卡制作"), QStringLiteral("请输入卡号"), false);
    // Any result other than 1 cancels before the reader is touched.
    if (input.exec() != 1)
        return;
    const QString number = input.text();
    // Checked before the reader opens, so a number that fitsBlock rejects writes nothing.
    if (!MifareReader::fitsBlock(number)) {
        showMessage(QStringLiteral("提示"), QStringLiteral("卡号过长,会员卡最多写入16个字符"));
        return;
    }
    POS_Dlg_CardReader_Universal reader;
    reader.writeCard(number, QStringLiteral("FFFFFFFFFFFF"), POS_Dlg_Keyboard3::cardTenantId());
}

void POS_Dlg_VIP_New_Create::on_btn_updateCardNumber_clicked()
{
    // One number at a time: the button stays off until the cloud has answered.
    ui->btn_updateCardNumber->setEnabled(false);
    const QPointer<POS_Dlg_VIP_New_Create> form(this);
    MemberFormLoad::takeNextCardNumber(*this, [form](const std::optional<QString> &number) {
        if (!form)
            return;
        // The button comes back on whatever the answer; no number leaves the field unchanged.
        form->ui->btn_updateCardNumber->setEnabled(true);
        if (number)
            form->ui->ledt_number->setText(*number);
    });
}
