// "设置": sets up the till's printers, serial devices, customer display, takeaway options and
// layout. The window copies a SettingsForm (settings/SettingsForm.h) into its controls and back;
// the printers page's rows live in that form and each row slot forwards to it. The close button
// stores everything; a refused or failed save keeps the window open with a message, so no edit is
// lost, and a settings file that could not be parsed is named with its kept copy before it closes.
// Escape does nothing; a close request from the window system closes without saving.
//
//     POS_Dlg_Setting dialog;  // loads "pos.config" afresh and the POS settings in memory
//     dialog.exec();
#pragma once

#include "settings/SettingsForm.h"

#include <QAbstractSocket>
#include <QDialog>
#include <QVector>
#include <memory>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TakeawayLink;

namespace Ui {
class POS_Dlg_Setting_Class;
}

class POS_Dlg_Setting : public QDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_Setting(QWidget *parent = nullptr);
    ~POS_Dlg_Setting() override;

public slots:
    // Stores the settings and closes; see the class comment for what a failure does.
    void on_btn_close_clicked();
    void on_btn_display_clicked();
    void on_btn_print_clicked();
    void on_btn_basic_clicked();
    void on_btn_advance_clicked();

    // Printers page: add the chosen (or typed) kitchen printer as a row; a row's buttons.
    void on_btn_add_print_clicked();
    void slot_btn_bind_kind_clicked();
    void slot_btn_view_kind_clicked();
    void slot_btn_unbind_kind_clicked();
    void slot_btn_printConfig_clicked();
    void on_btn_mainPrintConfig_clicked();
    void slot_btn_delete_print_clicked();

    // Label printer: its layout in the designer, and the goods categories that get labels.
    void on_btn_labelPrintConfig_clicked();
    void on_btn_label_print_bind_kind_clicked();

    // Customer display: the switch, and adding and deleting advert pictures.
    void on_btn_second_display_on_clicked();
    void on_btn_add_pixmap_clicked();
    void slot_btn_adPixmap_delete_clicked();

    // Advanced page: the scale sign, the bank terminal and the takeaway link.
    void on_ledt_steelyard_sign_editingFinished();
    void on_combox_bank_pay_type_currentTextChanged(const QString &text);
    void on_combox_bank_pay_port_currentTextChanged(const QString &text);
    void on_btn_testConnect_clicked();
    void on_btn_fm_connect_clicked();
    void slot_tcpSocket_stateChanged(QAbstractSocket::SocketState state);
    void on_btn_fm_channel_clicked();

    // Escape neither closes nor saves.
    void reject() override;

protected:
    // A close request from the window system closes without saving.
    void closeEvent(QCloseEvent *event) override;

private:
    // One kitchen printer row's widgets; the row's data is m_form.secondPrinters at the same index.
    struct PrinterRow
    {
        QHBoxLayout *layout = nullptr;
        QLabel *name = nullptr;
        QPushButton *bind = nullptr;
        QPushButton *view = nullptr;
        QPushButton *unbind = nullptr;
    };

    void showForm();
    // The state of every control as it would be stored now.
    SettingsForm formFromControls() const;
    void showAdPictures();
    void addAdTile(const QPixmap &picture, const QString &path);
    void showPage(SettingsPage page);
    void showSecondPrinterChoices();
    void addPrinterRow(int row);
    void refreshRow(int row);
    void chooseCategories(QObject *sender);
    // Keeps the takeaway state label current with the link's state while the window is open.
    void followTakeawayLink(TakeawayLink *link);
    // The row of the button that sent the signal, or -1.
    int rowOf(QObject *sender) const;

    std::unique_ptr<Ui::POS_Dlg_Setting_Class> ui;
    // What was loaded, the printer rows and the layouts: the controls hold the rest of the edits.
    SettingsForm m_form;
    QButtonGroup *m_pages = nullptr;
    QButtonGroup *m_version = nullptr;
    QVector<PrinterRow> m_rows;
};
