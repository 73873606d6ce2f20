#include "login/POS_Dlg_Shift.h"

#include "records/TerminalRecords.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_Shift.h"

#include <QVector>

namespace {
// Left edges of neighbouring shift buttons are this far apart.
const int BUTTON_STEP = 160;
// What one button takes of a row of buttons centred on the dialog.
const int BUTTON_SPAN = 92;
} // namespace

POS_Dlg_Shift::POS_Dlg_Shift(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Shift_Class)
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    const PosSession &session = PosSession::current();
    offerEnabledShifts(session.getPosDetail().getSetting());
}

POS_Dlg_Shift::~POS_Dlg_Shift() = default;

void POS_Dlg_Shift::offerEnabledShifts(const PosSetting &setting)
{
    const QVector<QPair<QPushButton *, bool>> shifts = {
        { ui->btn_morning, setting.getEnableEarlyShift() },
        { ui->btn_middle, setting.getEnableSwingShift() },
        { ui->btn_night, setting.getEnableNightShift() },
    };
    QVector<QPushButton *> offered;
    for (const auto &shift : shifts) {
        shift.first->setVisible(shift.second);
        if (shift.second)
            offered.append(shift.first);
    }
    // Three stay where the form puts them. Fewer keep the form's spacing around the same centre
    // line: two start at (width - 252) / 2.
    if (offered.size() == shifts.size() || offered.isEmpty())
        return;
    const int span = (offered.size() - 1) * BUTTON_STEP + BUTTON_SPAN;
    int x = (width() - span) / 2;
    for (QPushButton *button : offered) {
        button->move(x, button->y());
        x += BUTTON_STEP;
    }
}

void POS_Dlg_Shift::on_btn_morning_clicked()
{
    shiftType = QStringLiteral("EARLY");
    done(1);
}

void POS_Dlg_Shift::on_btn_middle_clicked()
{
    shiftType = QStringLiteral("SWING");
    done(1);
}

void POS_Dlg_Shift::on_btn_night_clicked()
{
    shiftType = QStringLiteral("NIGHT");
    done(1);
}

void POS_Dlg_Shift::on_btn_close_clicked()
{
    done(0);
}
