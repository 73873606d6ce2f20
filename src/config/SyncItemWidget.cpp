/*
 * Builds one list row from four child labels placed by hand inside the widget's fixed size, with a
 * looping GIF in the icon label while a task runs. start runs the movie, and each new frame
 * rewrites the name label as the stored name plus up to five stops. finish stops the movie, puts
 * back the plain name, clears the status and swaps the movie for a still picture. Any status
 * change lays the labels out again, because the status label's width follows its text.
 */
#include "config/SyncItemWidget.h"

#include <QFont>
#include <QLabel>
#include <QListWidgetItem>
#include <QMovie>

namespace {

const int ICON_WIDTH = 28;

QFont rowFont()
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(13);
    return font;
}

} // namespace

SyncItemWidget::SyncItemWidget(QListWidgetItem *item, const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_name(name)
    , m_nameLabel(new QLabel(this))
    , m_statusLabel(new QLabel(this))
    , m_iconLabel(new QLabel(this))
    , m_lineLabel(new QLabel(this))
    , m_movie(new QMovie(QStringLiteral(":/POS/Resource/sync.gif"), QByteArray(), this))
{
    m_nameLabel->setObjectName(QStringLiteral("lbl_name"));
    m_statusLabel->setObjectName(QStringLiteral("lbl_status"));
    m_iconLabel->setObjectName(QStringLiteral("lbl_icon"));
    m_lineLabel->setObjectName(QStringLiteral("lbl_line"));

    // Without an item the row is 400 x 50. The size must be set before layoutLabels, which reads
    // width() and height().
    setFixedSize(item ? item->sizeHint() : QSize(400, 50));
    m_nameLabel->setFont(rowFont());
    m_nameLabel->setText(name);
    m_statusLabel->setFont(rowFont());
    m_statusLabel->setText(QStringLiteral("同步中"));
    m_iconLabel->setScaledContents(false);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_iconLabel->setMovie(m_movie);
    m_lineLabel->setScaledContents(false);
    m_lineLabel->setPixmap(QPixmap(QStringLiteral(":/POS/Resource/dotted_line.png")));
    layoutLabels();

    connect(m_movie, &QMovie::frameChanged, this, &SyncItemWidget::slot_frameChanged);
}

SyncItemWidget::~SyncItemWidget() = default;

void SyncItemWidget::layoutLabels()
{
    const int w = width();
    const int h = height();
    // The icon keeps a 10 px right margin: with w = 400 it spans x 362 to 390.
    m_iconLabel->setGeometry(w - ICON_WIDTH - 10, 0, ICON_WIDTH, h);
    // adjustSize comes first so that the width read next fits the current text. The status label
    // then ends 10 px left of the icon: with w = 400 and a status width of 40, x = 312.
    m_statusLabel->adjustSize();
    const int statusWidth = m_statusLabel->width();
    m_statusLabel->setGeometry(w - statusWidth - ICON_WIDTH - 20, 0, statusWidth, h);
    m_nameLabel->setGeometry(10, 0, w - ICON_WIDTH - statusWidth - 1 - 10, h);
    m_lineLabel->setGeometry(0, h - 1, w, 1);
}

void SyncItemWidget::start()
{
    m_movie->start();
    setStatusText(QStringLiteral("同步中"));
}

void SyncItemWidget::finish(const QString &picture)
{
    m_movie->stop();
    // Frame updates left stops behind the name, so the stored name is written back once the movie
    // stops.
    m_nameLabel->setText(m_name);
    setStatusText(QString());
    // The movie is detached so the label no longer follows its frames and shows the still picture
    // instead.
    m_iconLabel->setMovie(nullptr);
    m_iconLabel->setPixmap(QPixmap(picture));
}

void SyncItemWidget::setSuccess()
{
    finish(QStringLiteral(":/POS/Resource/ok.png"));
}

void SyncItemWidget::setFailure()
{
    finish(QStringLiteral(":/POS/Resource/X.png"));
}

void SyncItemWidget::setNameText(const QString &text)
{
    // m_name is left unchanged, so a later frame or finish overwrites this text.
    m_nameLabel->setText(text);
}

void SyncItemWidget::setStatusText(const QString &text)
{
    m_statusLabel->setText(text);
    // The name and status widths depend on the status text's width, so every status change lays
    // the labels out again.
    layoutLabels();
}

void SyncItemWidget::slot_frameChanged(int i)
{
    // i % 6 gives 0 to 5 full stops (U+3002). Frame 8, for example, gives two.
    m_nameLabel->setText(m_name + QLatin1Char(' ') + QString(i % 6, QChar(0x3002)));
}
