// A short notice that needs no answer: a dark see-through box with a text and an optional success
// or failure picture. It stays for the display time, then fades out while sliding up and closes
// itself with 1. A click, a key or losing the focus before the fading closes it at once with 0.
#pragma once

#include <QDialog>
#include <QSize>
#include <memory>

namespace Ui {
class OperationMessageDlg;
}

class OperationMessageDlg : public QDialog
{
    Q_OBJECT

public:
    enum Kind { Success = 1, Failure = 2 }; // any other kind shows no picture

    OperationMessageDlg(const QString &text, int kind, QWidget *parent = nullptr);
    ~OperationMessageDlg() override;

    // Shared by all notices: their size (300 x 160), how long they stay before fading (1500 ms,
    // counted from construction) and how long the fading lasts (1500 ms).
    static QSize noticeSize();
    static void setNoticeSize(const QSize &size);
    static int displayTime();
    static void setDisplayTime(int msecs);
    static int fadeTime();
    static void setFadeTime(int msecs);

public slots:
    // 0 closes at once; any other result fades out first. Ignored once closing has started.
    void done(int result) override;

protected:
    bool event(QEvent *event) override;

protected slots:
    void slot_singleShot();
    void slot_animation();

private:
    std::unique_ptr<Ui::OperationMessageDlg> ui;
    bool m_closing = false;
    int m_result = 0;
};

// Style name and size of the notice, read and changed through its static accessors.
extern QString NOTICE_STYLE_NAME; // "RURORARE"
extern QSize NOTICE_SIZE; // 300 x 160
