#include "dialogs/CToolTip.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {

CToolTip *sharedTip = nullptr;

// Run by the application object as it goes: the tip is a window of its own, with no parent to
// take it along.
void freeSharedTip()
{
    delete sharedTip;
}

} // namespace

CToolTip *CToolTip::instance()
{
    if (!sharedTip) {
        new CToolTip;
        qAddPostRoutine(freeSharedTip);
    }
    return sharedTip;
}

CToolTip::CToolTip()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_label(new QLabel(this))
    , m_layout(new QVBoxLayout(this))
{
    sharedTip = this;
    setObjectName(QStringLiteral("CToolTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_label->setObjectName(QStringLiteral("lbl_tip"));
    m_label->setStyleSheet(
        QStringLiteral("QLabel{border: 1px solid black; background-color: white;}"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_label);
}

CToolTip::~CToolTip()
{
    if (sharedTip == this)
        sharedTip = nullptr;
}

void CToolTip::showTip(const QString &text, const QPoint &point)
{
    m_label->setText(text);
    m_label->adjustSize();
    // Follow the text both ways: the layout alone would grow the tip but never shrink it.
    adjustSize();
    move(point.x(), point.y() + 10);
    show();
}
