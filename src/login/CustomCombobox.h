// The account field of the login window: an editable line with a user icon at the left and a
// drop-down button at the right that unfolds a list of the accounts kept on the till. Each entry
// has a delete button that removes the account from the till after a question.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class CustomCombobox : public QWidget
{
    Q_OBJECT

public:
    explicit CustomCombobox(QWidget *parent = nullptr);

    // The account as typed, untrimmed.
    QString text() const;
    void setText(const QString &text);
    // Appends an entry for the account at the end of the list.
    void addItem(const QString &account);

    QLineEdit *lineEdit() const { return m_Edit; }
    QListWidget *listWidget() const { return m_list; }

    // Height of the folded field.
    static constexpr int COLLAPSED_HEIGHT = 54;

public slots:
    // Clears the line when it shows the deleted entry's account.
    void slot_item_deleted(QListWidgetItem *pItem);
    // Unfolds (true) or folds the list.
    void slot_drop_down(bool bChecked);
    // Puts the entry's account into the line.
    void slot_listWdiget_itemClicked(QListWidgetItem *pItem);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutParts();

    QLineEdit *m_Edit = nullptr;
    QPushButton *m_userButton = nullptr;
    QPushButton *m_dropButton = nullptr;
    QListWidget *m_list = nullptr;
};

// One entry of the list: the delete button and the account's name button.
class CustomComboboxItem : public QWidget
{
    Q_OBJECT

public:
    CustomComboboxItem(QListWidgetItem *item, QWidget *parent);

    QListWidgetItem *item() const { return m_item; }

signals:
    void sign_item_deleted(QListWidgetItem *);

public slots:
    // Chooses the entry, as a click on its row would.
    void slot_user_clicked();
    // Asks, deletes the account from the till and removes the entry. A failed delete keeps both.
    void slot_delete_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QListWidgetItem *m_item = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_nameButton = nullptr;
};
