// One row of the goods synchronisation's task list: the task's name, a status text, an animated
// icon while the task runs (with 0 to 5 stops cycling behind the name) that ends as a tick or a
// cross, and a dotted line under the row.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QListWidgetItem;
class QMovie;

class SyncItemWidget : public QWidget
{
    Q_OBJECT

public:
    // Takes the item's size hint as its fixed size.
    SyncItemWidget(QListWidgetItem *item, const QString &name, QWidget *parent = nullptr);
    ~SyncItemWidget() override;

    QString getName() const { return m_name; }
    QListWidgetItem *listItem() const { return m_item; }

    // Starts the animation and shows "同步中".
    void start();
    // Stop the animation, show the plain name, clear the status and show a tick or a cross.
    void setSuccess();
    void setFailure();

    // The name label's text: the network test puts its grade there.
    void setNameText(const QString &text);
    // The status text (the goods row shows its percentage there).
    void setStatusText(const QString &text);

    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QLabel *iconLabel() const { return m_iconLabel; }
    QMovie *movie() const { return m_movie; }

protected slots:
    void slot_frameChanged(int i);

private:
    void finish(const QString &picture);
    void layoutLabels();

    QListWidgetItem *m_item;
    QString m_name;
    QLabel *m_nameLabel;
    QLabel *m_statusLabel;
    QLabel *m_iconLabel;
    QLabel *m_lineLabel;
    QMovie *m_movie;
};
