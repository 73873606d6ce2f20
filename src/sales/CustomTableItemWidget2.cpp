/*
 * A square tile for one goods cell of a QTableWidget. A full-size button carries a wrapped name
 * label, a picture label, a dark caption band, a corner tag and a colour dot, all hidden until
 * setItemInfo fills them from a GoodsRow. The text shows in the name label until a picture is
 * available, and showPicture then swaps in the picture with the caption band above it. A picture
 * comes from the cache file for the row's picture id or, failing that, from a PictureRequest put
 * on the shared PictureQueue. slot_updateImage caches the answer and shows it only while the tile
 * still shows that row. Clicks are passed on with the table item, and clearItemInfo empties the
 * tile for reuse.
 */
#include "sales/CustomTableItemWidget2.h"

#include "core/helpers.h"
#include "core/logging.h"
#include "sales/PictureRequest.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidgetItem>

namespace {

const char *const PICTURE_ID_PROPERTY = "property_picture_id";

// Dark button with white text that shifts 3 px and lightens while pressed.
const QString BUTTON_STYLE = QStringLiteral(
    "QPushButton\n{\nbackground-color: #36404a;\nborder:none;color: rgb(255, 255, 255);}\n"
    "QPushButton:pressed\n{\npadding-left:3px;\npadding-top:3px;\nbackground-color: "
    "#66707a;\n}\n\n\n");
const QString TRANSPARENT_STYLE = QStringLiteral("background-color:transparent;");

QFont tileFont()
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(14);
    return font;
}

// A hidden label on the tile's button; all but the caption band have a translucent background.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &style = TRANSPARENT_STYLE)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(style);
    // Only labels with the transparent style get a translucent background; the caption band keeps
    // its own shaded background.
    label->setAttribute(Qt::WA_TranslucentBackground, style == TRANSPARENT_STYLE);
    label->hide();
    return label;
}

// Hides the label and drops its picture, when it holds one.
void clearPicture(QLabel *label)
{
    // A label without a picture is left as it is, shown or hidden.
    if (!label->pixmap(Qt::ReturnByValue).isNull()) {
        label->setPixmap(QPixmap());
        label->hide();
    }
}

// For example, name "Tea" and spec "L" give "Tea[L]", and a unit price adds a second line with
// formatMoney of that price.
QString caption(const GoodsRow &row)
{
    QString text = row.text("NAME");
    const QString spec = row.text("SPEC_CODE");
    if (!spec.isEmpty())
        text += QLatin1Char('[') + spec + QLatin1Char(']');
    if (row.has("UNIT_PRICE"))
        text += QLatin1Char('\n') + formatMoney(row.text("UNIT_PRICE").toDouble());
    return text;
}

} // namespace

// The side is taken from the table's window at construction; a null item or an item not in a table
// gives 110.
CustomTableItemWidget2::CustomTableItemWidget2(QTableWidgetItem *item)
    : QWidget(nullptr)
    , m_item(item)
    , m_side(tileSide(item && item->tableWidget() ? item->tableWidget()->window() : nullptr))
{
    setStyleSheet(QStringLiteral("background-color: rgb(53, 64, 74);\ncolor: rgb(255, 255, 255);"));
    setFixedSize(m_side, m_side);

    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("btn_tile"));
    m_button->setGeometry(0, 0, m_side, m_side);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setStyleSheet(BUTTON_STYLE);
    m_button->setFont(tileFont());
    auto *layout = new QHBoxLayout(m_button);
    layout->setContentsMargins(5, 5, 5, 5);

    m_nameLabel = makeLabel(m_button, QStringLiteral("lbl_name"));
    m_nameLabel->setFont(tileFont());
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->setWordWrap(true);
    layout->addWidget(m_nameLabel);

    m_pictureLabel = makeLabel(m_button, QStringLiteral("lbl_picture"));
    // Inset 1 px on every side of the tile.
    m_pictureLabel->setGeometry(1, 1, m_side - 2, m_side - 2);
    m_pictureLabel->setScaledContents(true);

    m_captionBand = makeLabel(m_button, QStringLiteral("lbl_caption"),
        QStringLiteral("background-color: rgba(0, 0, 0, 150);"));
    // The band starts at side − 70 and is side − 70 high: y 40 and 40 px high on a 110 px tile, y
    // 70 and 70 px high on a 140 px tile.
    m_captionBand->setGeometry(0, m_side - 70, m_side, m_side - 70);
    m_captionBand->setFont(tileFont());
    m_captionBand->setAlignment(Qt::AlignCenter);
    m_captionBand->setWordWrap(true);

    m_cornerTag = makeLabel(m_button, QStringLiteral("lbl_corner_tag"));
    // A 48 px label, so the 96 px corner tag shows at half size.
    m_cornerTag->setGeometry(0, 0, 48, 48);
    m_cornerTag->setScaledContents(true);

    m_colorDot = makeLabel(m_button, QStringLiteral("lbl_color_dot"));
    m_colorDot->setGeometry(m_side - 30, 10, 20, 20);
    m_colorDot->setScaledContents(true);

    // The filter returns false for every event, so the button handles all its events as usual.
    m_button->installEventFilter(this);
    connect(m_button, &QPushButton::clicked, this, &CustomTableItemWidget2::slot_btn_clicked);
}

CustomTableItemWidget2::~CustomTableItemWidget2() = default;

int CustomTableItemWidget2::tileSide(const QWidget *window)
{
    // Either dimension beyond 1024 × 768 picks the large tile: 1280 × 720 gives 140, 1024 × 768
    // gives 110, and no window gives 110.
    if (window && (window->width() > 1024 || window->height() > 768))
        return 140;
    return 110;
}

bool CustomTableItemWidget2::eventFilter(QObject *, QEvent *)
{
    return false;
}

void CustomTableItemWidget2::slot_btn_clicked()
{
    emit signal_clicked(m_item);
}

void CustomTableItemWidget2::setItemInfo(const GoodsRow &row)
{
    // The row is kept so that a late picture answer can be matched against it.
    m_row = row;
    const QString text = caption(row);
    // Both labels get the same text; the name label shows until a picture replaces it.
    m_nameLabel->setText(text);
    m_captionBand->setText(text);
    m_nameLabel->show();

    const QString tagBackground = row.text("TAGWORDBACKCOLOR");
    // The tag and the dot show only when the row gives their colours; one left from an earlier row
    // is hidden only by clearItemInfo.
    if (!tagBackground.isEmpty()) {
        m_cornerTag->setPixmap(
            QPixmap::fromImage(drawCornerTag(QColor(tagBackground), row.text("TAGWORD"))));
        m_cornerTag->show();
    }

    const QString dotColor = row.text("TAGCOLOR");
    if (!dotColor.isEmpty()) {
        // The dot is placed 30 px in from the button's current right edge.
        m_colorDot->setGeometry(m_button->width() - 30, 10, 20, 20);
        m_colorDot->setPixmap(QPixmap::fromImage(drawColorDot(QColor(dotColor))));
        m_colorDot->show();
    }

    const QString url = row.text("PICTURE_URL");
    // An address of 0 or 1 character means the tile shows text only.
    if (url.length() <= 1)
        return;
    const QString pictureId = row.text("PICTURE_ID");
    const QString path = pictureCachePath(pictureId);
    if (path.isEmpty())
        return; // an id that cannot name a cache file: no picture rather than a stray file
    QPixmap cached;
    // The cache file comes first; otherwise a request is queued unless one for the same address is
    // already pending.
    if (cached.load(path))
        showPicture(cached);
    else if (!PictureQueue::instance().hasPending(url))
        requestPicture(url, pictureId);
}

void CustomTableItemWidget2::requestPicture(const QString &url, const QString &pictureId)
{
    PictureRequest *request = createPictureRequest(url);
    // The answer is stored under the id of the row that asked, whatever the tile shows by then.
    request->setProperty(PICTURE_ID_PROPERTY, pictureId);
    connect(request, &PictureRequest::signal_request_done, this,
        &CustomTableItemWidget2::slot_updateImage);
    PictureQueue::instance().enqueue(request);
}

void CustomTableItemWidget2::clearItemInfo()
{
    m_row = GoodsRow();
    m_button->setText(QString());
    m_nameLabel->setText(QString());
    m_captionBand->setText(QString());
    clearPicture(m_colorDot);
    clearPicture(m_cornerTag);
    clearPicture(m_pictureLabel);
    m_captionBand->hide();
}

void CustomTableItemWidget2::showPicture(const QPixmap &picture)
{
    // The picture replaces the name label. The band, the moved dot and the tag are raised so that
    // they stay above the picture.
    m_nameLabel->hide();
    m_captionBand->show();
    m_pictureLabel->setPixmap(picture);
    m_pictureLabel->show();
    m_captionBand->raise();
    if (m_colorDot->isVisible()) {
        m_colorDot->setGeometry(m_pictureLabel->width() - 20, 70, 20, 20);
        m_colorDot->raise();
    }
    if (m_cornerTag->isVisible())
        m_cornerTag->raise();
}

void CustomTableItemWidget2::slot_updateImage(int iRet, QByteArray image)
{
    auto *request = qobject_cast<PictureRequest *>(sender());
    // An answer is used only with iRet -1 and a PictureRequest as sender. Data that does not load
    // as an image is logged with its address and not cached.
    if (iRet != -1 || !request)
        return;
    QImage picture;
    if (!picture.loadFromData(image)) {
        POS_LOG(QStringLiteral("商品图片无法读取:") + pictureAddressText(request->url()));
        return;
    }
    storeCachedPicture(request->property(PICTURE_ID_PROPERTY).toString(), picture);
    // A late answer belongs to the row that asked; the tile may show another row by now.
    if (m_row.text("PICTURE_URL") == request->url() && !m_captionBand->text().isEmpty())
        showPicture(QPixmap::fromImage(picture));
}

namespace {

// A transparent square picture on which paint draws, antialiased, with the colour as brush and
// no pen.
template<class Paint> QImage paintShape(int side, const QColor &color, Paint paint)
{
    // Premultiplied ARGB filled transparent, so only the painted shape is opaque.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    paint(painter);
    return image;
}

} // namespace

QImage drawCornerTag(const QColor &color, const QString &word)
{
    return paintShape(96, color, [&word](QPainter &painter) {
        // A triangle covering the top-left half of the 96 px square.
        painter.drawPolygon(QPolygon({ QPoint(0, 0), QPoint(96, 0), QPoint(0, 96) }));

        QFont font(QStringLiteral("微软雅黑"));
        font.setPixelSize(32);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // Only the first character of the word is drawn, in white at 32 px.
        const QString first = word.left(1);
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(first);
        const int height = metrics.height();
        // Turned along the diagonal, which then lies 68 px below the corner.
        painter.rotate(-45);
        // After the turn, x is (96 − width) / 2 − 48 and y is (68 − height) / 2. For example, a
        // glyph 32 wide and 42 high gives QRect(−16, 13, 32, 42).
        painter.drawText(
            QRect((96 - width) / 2 - 48, (68 - height) / 2, width, height), Qt::AlignCenter, first);
    });
}

QImage drawColorDot(const QColor &color)
{
    // A QRect built from two points includes both corners, giving a 10 px circle centred in the 20
    // px image.
    return paintShape(20, color,
        [](QPainter &painter) { painter.drawEllipse(QRect(QPoint(5, 5), QPoint(14, 14))); });
}
