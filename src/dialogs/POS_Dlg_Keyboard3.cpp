#include "dialogs/POS_Dlg_Keyboard3.h"

#include "config/DeviceConfig.h"
#include "core/logging.h"
#include "core/placement.h"
#include "devices/POS_CardReader.h"
#include "dialogs/POS_Dlg_Message.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_Keyboard3.h"

#include <QCoreApplication>
#include <QMutex>

namespace {

const QString WALK_IN = QStringLiteral("散客");
// The card reader's port number on the till.
const int CARD_READER_PORT = 1;
// How long closing the pad waits for the reader thread to end. A reader sees the stop request
// within one card poll; one stuck inside the device is left to end by itself.
const int CARD_READER_STOP_WAIT_MS = 100;

QMutex tenantIdMutex;
std::function<QString()> &tenantIdSource()
{
    static std::function<QString()> source;
    return source;
}

// The card key is the logged-in user's tenant id, unless a test installed another source.
QString tenantId()
{
    QMutexLocker lock(&tenantIdMutex);
    if (tenantIdSource())
        return tenantIdSource()();
    return PosSession::current().getPassport().getTenantId();
}

} // namespace

QString POS_Dlg_Keyboard3::cardTenantId()
{
    return tenantId();
}

POS_Dlg_Keyboard3::POS_Dlg_Keyboard3(int mode, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Keyboard3_Class)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Keys typed here are codes and numbers: no input method may compose text in the pad.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    ui->setupUi(this);
    ui->ledt_show->setAttribute(Qt::WA_InputMethodEnabled, false);
    ui->ledt_show->setInputMethodHints(Qt::ImhNone);

    centerWidget(nullptr, this);
    setModal(true);

    m_target = ui->ledt_show;
    m_target->clear();
    ui->btn_dot->hide();

    if (mode == PaymentCodeMode) {
        ui->lbl_title->setText(QStringLiteral("请输入付款码"));
        ui->btn_normal_customer->hide();
    } else if (mode == AmountMode) {
        ui->lbl_title->setText(QStringLiteral("请输入金额"));
        ui->btn_normal_customer->hide();
    }

    if (!cardReaderType().isEmpty())
        startCardReader();
}

POS_Dlg_Keyboard3::~POS_Dlg_Keyboard3()
{
    if (!m_reader)
        return;
    disconnect(m_reader, nullptr, this, nullptr);
    // A reader blocked on handing its result to this pad is released; the result is dropped.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    m_reader->stop(CARD_READER_STOP_WAIT_MS);
}

void POS_Dlg_Keyboard3::startCardReader()
{
    m_reader = POS_CardReader::create(this);
    if (!m_reader) {
        POS_LOG(QStringLiteral("读卡器不可用"));
        return;
    }
    // Blocking, so the entry already holds the card's data when the reader ends.
    connect(m_reader, &POS_CardReader::returnResult, this,
        &POS_Dlg_Keyboard3::slot_card_reader_read, Qt::BlockingQueuedConnection);
    POS_CardReader::setTimeOut(-1);
    m_reader->setReadMode(CARD_READER_PORT, tenantId());
    m_reader->start(QThread::InheritPriority);
}

void POS_Dlg_Keyboard3::setTenantIdSource(std::function<QString()> source)
{
    QMutexLocker lock(&tenantIdMutex);
    tenantIdSource() = std::move(source);
}

QString POS_Dlg_Keyboard3::text() const
{
    return m_target->text();
}

void POS_Dlg_Keyboard3::inputKey(const QString &key)
{
    // A lone "0" left by deleting everything is replaced by the next key, once.
    if (m_target->text() == QLatin1String("0") && !entryStarted) {
        m_target->clear();
        m_target->insert(key);
        entryStarted = true;
        return;
    }
    m_target->insert(key);
}

#define POS_PAD_KEY(name, character)                                                               \
    void POS_Dlg_Keyboard3::on_btn_##name##_pressed()                                              \
    {                                                                                              \
        inputKey(QStringLiteral(character));                                                       \
    }
POS_PAD_KEY(Q, "Q")
POS_PAD_KEY(W, "W")
POS_PAD_KEY(E, "E")
POS_PAD_KEY(R, "R")
POS_PAD_KEY(T, "T")
POS_PAD_KEY(Y, "Y")
POS_PAD_KEY(U, "U")
POS_PAD_KEY(I, "I")
POS_PAD_KEY(O, "O")
POS_PAD_KEY(P, "P")
POS_PAD_KEY(A, "A")
POS_PAD_KEY(S, "S")
POS_PAD_KEY(D, "D")
POS_PAD_KEY(F, "F")
POS_PAD_KEY(G, "G")
POS_PAD_KEY(H, "H")
POS_PAD_KEY(J, "J")
POS_PAD_KEY(K, "K")
POS_PAD_KEY(L, "L")
POS_PAD_KEY(Z, "Z")
POS_PAD_KEY(X, "X")
POS_PAD_KEY(C, "C")
POS_PAD_KEY(V, "V")
POS_PAD_KEY(B, "B")
POS_PAD_KEY(N, "N")
POS_PAD_KEY(M, "M")
POS_PAD_KEY(0, "0")
POS_PAD_KEY(1, "1")
POS_PAD_KEY(2, "2")
POS_PAD_KEY(3, "3")
POS_PAD_KEY(4, "4")
POS_PAD_KEY(5, "5")
POS_PAD_KEY(6, "6")
POS_PAD_KEY(7, "7")
POS_PAD_KEY(8, "8")
POS_PAD_KEY(9, "9")
POS_PAD_KEY(dot, ".")
#undef POS_PAD_KEY

void POS_Dlg_Keyboard3::on_btn_delete_pressed()
{
    QString text = m_target->text();
    text.chop(1);
    m_target->setText(text);
    if (m_target->text().isEmpty()) {
        entryStarted = false;
        m_target->setText(QStringLiteral("0"));
    }
}

void POS_Dlg_Keyboard3::on_btn_clear_pressed()
{
    m_target->clear();
}

void POS_Dlg_Keyboard3::on_btn_close_pressed()
{
    m_target->clear();
    done(0);
}

void POS_Dlg_Keyboard3::on_btn_OK_pressed()
{
    if (m_target->text().isEmpty()) {
        POS_Dlg_Message box(QStringLiteral("提示"), QStringLiteral("请输入查询内容！！！！"));
        box.show(POS_Dlg_Message::Yes, true);
        return;
    }
    done(1);
}

void POS_Dlg_Keyboard3::on_btn_normal_customer_pressed()
{
    m_target->setText(WALK_IN);
    done(1);
}

void POS_Dlg_Keyboard3::slot_card_reader_read(bool result, QString resultStr, QString data)
{
    m_target->setPlaceholderText(resultStr);
    if (result) {
        m_target->setText(data);
        ui->btn_OK->click();
    }
}

void POS_Dlg_Keyboard3::accept()
{
    on_btn_OK_pressed();
}

void POS_Dlg_Keyboard3::reject()
{
    done(0);
}
