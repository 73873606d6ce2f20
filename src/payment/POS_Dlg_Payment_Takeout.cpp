/*
 * Builds the takeaway payment dialog. For each shop capital account of the takeaway type it adds a
 * logo tile: the platform is found through the terminal record (account id, then its
 * capitalAccountList link, then that link's takeout entry and its code), and the code selects the
 * icon. Each tile gets a caption button from AccountPaymentDialog and a corner mark that follows
 * the button's check state. The amount field takes at most ten integer digits and two decimals,
 * and createPaymentLine turns the chosen account, the amount and the remark into the line handed
 * back.
 */
#include "payment/POS_Dlg_Payment_Takeout.h"

#include "core/helpers.h"
#include "orders/PaymentKinds.h"
#include "payment/paymentaccounts.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_Payment_Takeout.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

const int COLUMNS = 5;
const QSize TILE_SIZE(110, 110);
// Room left beside the caption, which lies over the logo.
const int CAPTION_MARGIN = 30;
// Used for any code missing from platformIcons, including an empty one.
const QString FALLBACK_ICON = QStringLiteral(":/takeout/Resource/takeout/其他外卖.png");

} // namespace

CapitalAccountListItem findCapitalAccountListItem(
    const QJsonObject &posDetail, const QString &capitalAccountId)
{
    const QJsonArray links = JsonField::array(posDetail, QStringLiteral("capitalAccountList"));
    // The first entry with a matching id wins; later duplicates are never read.
    for (const QJsonValue &link : links) {
        const QJsonObject object = link.toObject();
        if (JsonField::text(object, QStringLiteral("id")) == capitalAccountId)
            return CapitalAccountListItem(object);
    }
    return CapitalAccountListItem();
}

POS_Dlg_Payment_Takeout::POS_Dlg_Payment_Takeout(PaymentLineCreateRequest lineIn, QWidget *parent)
    : AccountPaymentDialog(std::move(lineIn), parent)
    , platformIcons {
        { QStringLiteral("eleme"), QStringLiteral(":/takeout/Resource/takeout/饿了么.png") },
        { QStringLiteral("baidu"), QStringLiteral(":/takeout/Resource/takeout/百度外卖.png") },
        { QStringLiteral("meituan"), QStringLiteral(":/takeout/Resource/takeout/美团外卖.png") },
        { QStringLiteral("koubei"), QStringLiteral(":/takeout/Resource/takeout/口碑.png") },
        { QStringLiteral("waimaichaoren"),
            QStringLiteral(":/takeout/Resource/takeout/外卖超人.png") },
        { QStringLiteral("pailequ"), QStringLiteral(":/takeout/Resource/takeout/派乐趣.png") },
        { QStringLiteral("daojia"), QStringLiteral(":/takeout/Resource/takeout/京东到家.png") },
        { QStringLiteral("dianwoba"), QStringLiteral(":/takeout/Resource/takeout/点我吧.png") },
        { QStringLiteral("dianping"), QStringLiteral(":/takeout/Resource/takeout/大众点评.png") },
    }
    , ui(new Ui::POS_Dlg_Payment_Takeout_Class)
{
    ui->setupUi(this);
    setUpWindow(ui->btn_close, ui->gridLayout);
    // Accepts "0", "12" or "12.5"; refuses "012", "1.234" and anything longer than ten integer
    // digits.
    ui->ldt_pay->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(([1-9]\\d{0,9})|0)(\\.\\d{1,2})?$")), ui->ldt_pay));

    const PaymentLineCreateRequest &line = this->lineIn();
    // A non-empty type marks an existing line, whose amount and remark are shown even when the
    // amount is 0.
    if (!line.getType().isEmpty()) {
        ui->ldt_pay->setText(line.getAmount().text());
        ui->ldt_summary->setText(line.getSummary());
    }
    // This also fills the field for a new line holding only the amount due; an amount under one
    // fen leaves a new line's field empty.
    if (line.getAmount() >= Money::oneFen())
        ui->ldt_pay->setText(line.getAmount().text());

    const QVector<CapitalAccount> accounts
        = shopAccountsOfType(PaymentKinds::get(PaymentKind::Id::Takeout).type);
    for (const CapitalAccount &account : accounts)
        addPlatformTile(account);
}

POS_Dlg_Payment_Takeout::~POS_Dlg_Payment_Takeout() = default;

QString POS_Dlg_Payment_Takeout::iconPath(const QString &code) const
{
    return platformIcons.value(code, FALLBACK_ICON);
}

void POS_Dlg_Payment_Takeout::addPlatformTile(const CapitalAccount &account)
{
    // Account -> "capitalAccountList" link -> "takeoutList" platform -> its code.
    const PosDetail detail = PosSession::current().getPosDetail();
    // An account with no link yields an empty platform id, and whatever code that gives falls back
    // in iconPath when the code is unknown.
    const QString platformId
        = findCapitalAccountListItem(detail.toJsonObject(), account.getCapitalAccountId())
              .getTakeoutId();
    const QString code = detail.getTakeoutById(platformId).getCode();

    // n, the layout's item count before this tile, both names the widgets and places the tile: n =
    // 0 gives row 0, column 1, and n = 4 gives row 1, column 0.
    const int n = ui->gridLayout->count();
    auto *tile = new QLabel(this);
    tile->setObjectName(QStringLiteral("lbl_platform_%1").arg(n));
    tile->setProperty(ACCOUNT_PROPERTY, account.toJsonObject());
    tile->setPixmap(QPixmap(iconPath(code)));
    tile->setScaledContents(true);
    tile->setFixedSize(TILE_SIZE);
    // The first row starts in the second column.
    ui->gridLayout->addWidget(tile, (n + 1) / COLUMNS, (n + 1) % COLUMNS);

    // The 60px top padding moves the account name down into the lower half of the tile, over the
    // logo.
    QPushButton *button = addChoiceButton(tile, account, QStringLiteral("btn_platform_%1").arg(n),
        TILE_SIZE,
        QStringLiteral(
            "QPushButton\n{\nborder:none;\n\tfont: 12pt '微软雅黑';\n\tcolor:black;\n\tpadding-top:"
            "60px;\n}\n\nQPushButton:checked\n{\n\tborder:2px solid  rgb(37, 159, 224);\n}"),
        CAPTION_MARGIN);

    auto *mark = new QLabel(tile);
    mark->setObjectName(QStringLiteral("lbl_mark_%1").arg(n));
    mark->setPixmap(QPixmap(QStringLiteral(":/POS/Resource/角标.png")));
    // At x 76 with width 34 the mark ends at 110, the tile's right edge, so it sits in the
    // top-right corner.
    mark->setGeometry(76, 0, 34, 34);
    mark->hide();
    connect(button, &QPushButton::toggled, mark, &QLabel::setVisible);

    // This comes after the toggled connection, so a button checked here for the line's account
    // also shows its mark.
    checkIfLineAccount(button, account);
}

PaymentLineCreateRequest POS_Dlg_Payment_Takeout::createPaymentLine() const
{
    PaymentLineCreateRequest line;
    if (const std::optional<CapitalAccount> account = chosenAccount())
        line.setCapitalAccountId(account->getCapitalAccountId());
    const PaymentKind &kind = PaymentKinds::get(PaymentKind::Id::Takeout);
    line.setType(kind.type);
    line.setPaymentMethod(kind.method);
    // Text that is not a number gives an amount of 0 rather than a refusal.
    line.setAmount(Money::parseOrZero(ui->ldt_pay->text()));
    const QString summary = ui->ldt_summary->text().trimmed();
    // An empty or blank remark leaves summary out of the line.
    if (!summary.isEmpty())
        line.setSummary(summary);
    return line;
}
