/*
 * Builds a two-list category picker. The left list holds the top categories, and the right list
 * holds the children of the big class whose row is selected. Each row is a checkable text button
 * that marks selection, with a tick button as its child that marks binding. Ticks of the right
 * list go into m_boundIds through collectChecks each time another big class is selected, because
 * clearing that list deletes its row widgets, and again on OK together with the left list. Ticking
 * a big class ticks all its shown children, and the big class stays ticked while any child is; the
 * constructor selects the first big class, which fills the right list.
 */
#include "printing/POS_Dlg_Print_Bind_Kind.h"

#include "storage/goodsqueries.h"
#include "ui_POS_Dlg_Print_Bind_Kind.h"

#include <QListWidgetItem>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The category object of a row, under the first user role plus one.
const int CATEGORY_ROLE = Qt::UserRole + 1;
// Property of each row's text button that holds its category object; BIG_CLASS_BUTTON is set on
// the right list and holds the selected big class's text button.
const char *const JSON_OBJ = "JSON_OBJ";
const char *const BIG_CLASS_BUTTON = "BIG_CLASS_BUTTON";

// Null when the row's widget is not a QPushButton.
QPushButton *textButtonOf(QListWidget *list, int row)
{
    return qobject_cast<QPushButton *>(list->itemWidget(list->item(row)));
}

// The tick is found as the text button's direct child named btn_check; a null text button gives
// null.
QPushButton *checkBoxOf(QPushButton *textButton)
{
    return textButton ? textButton->findChild<QPushButton *>(
               QStringLiteral("btn_check"), Qt::FindDirectChildrenOnly)
                      : nullptr;
}

QString categoryId(const QJsonObject &category)
{
    return category.value(QLatin1String("ID")).toString();
}

QString categoryIdOf(QPushButton *textButton)
{
    return categoryId(textButton->property(JSON_OBJ).toJsonObject());
}

} // namespace

POS_Dlg_Print_Bind_Kind::POS_Dlg_Print_Bind_Kind(const QStringList &boundIds, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Print_Bind_Kind)
    , m_boundIds(boundIds)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowState(Qt::WindowFullScreen);
    setModal(true);

    ui->listWidget_big_class->clear();
    ui->listWidget_sub_class->clear();
    fillCategoryList(ui->listWidget_big_class, getTopCategories());
    if (ui->listWidget_big_class->count() > 0)
        textButtonOf(ui->listWidget_big_class, 0)->click();
}

POS_Dlg_Print_Bind_Kind::~POS_Dlg_Print_Bind_Kind() = default;

// Runs one child query for each big class that is not itself bound, to decide its first tick; a
// sub-class list makes no such query.
void POS_Dlg_Print_Bind_Kind::fillCategoryList(QListWidget *list, const QJsonArray &categories)
{
    const bool bigClasses = list == ui->listWidget_big_class;
    for (const QJsonValue &value : categories) {
        const QJsonObject category = value.toObject();
        const QString id = categoryId(category);
        bool ticked = m_boundIds.contains(id);
        // A big class shows ticked when any of its sub classes is bound.
        if (bigClasses && !ticked) {
            for (const QJsonValue &child : getChildCategories(id.toLongLong())) {
                if (m_boundIds.contains(categoryId(child.toObject()))) {
                    ticked = true;
                    break;
                }
            }
        }
        QPushButton *row = makeCategoryRow(category, ticked, bigClasses);
        auto *item = new QListWidgetItem;
        item->setData(CATEGORY_ROLE, category);
        item->setSizeHint(QSize(row->sizeHint().width(), 40));
        list->addItem(item);
        list->setItemWidget(item, row);
    }
}

// The returned text button is the row. Its checked state only means the row is selected and
// colours it, while the child tick's checked state means bound. The 60-pixel left padding leaves
// room for the tick placed at (10, 5).
QPushButton *POS_Dlg_Print_Bind_Kind::makeCategoryRow(
    const QJsonObject &category, bool ticked, bool isBigClass)
{
    auto *text = new QPushButton(category.value(QLatin1String("NAME")).toString());
    text->setObjectName(QStringLiteral("btn_text"));
    QFont font(QStringLiteral("微软雅黑"), 12);
    font.setWeight(QFont::Normal);
    text->setFont(font);
    text->setFixedHeight(40);
    text->setFocusPolicy(Qt::NoFocus);
    text->setCheckable(true);
    text->setProperty(JSON_OBJ, category);
    text->setStyleSheet(
        QStringLiteral("QPushButton#btn_text{color:#666666;background-color:#f2f2f2;border:none;"
                       "text-align:left;padding-left:60px;}"
                       "QPushButton#btn_text:hover{background-color:#d6eaff;}"
                       "QPushButton#btn_text:checked{color:black;background-color:#8fc3f5;}"));

    auto *check = new QPushButton(text);
    check->setObjectName(QStringLiteral("btn_check"));
    check->setCheckable(true);
    check->setChecked(ticked);
    check->setFocusPolicy(Qt::NoFocus);
    check->setGeometry(10, 5, 30, 30);
    check->setStyleSheet(
        QStringLiteral("QPushButton{border:none;image:url(:/POS/Resource/btn_unchecked.png);}"
                       "QPushButton:checked{image:url(:/POS/Resource/btn_checked.png);}"));

    if (isBigClass) {
        connect(check, &QPushButton::toggled, this,
            &POS_Dlg_Print_Bind_Kind::slot_big_class_btn_check_toggled);
        connect(text, &QPushButton::clicked, this,
            &POS_Dlg_Print_Bind_Kind::slot_big_class_btn_text_clicked);
    } else {
        connect(check, &QPushButton::toggled, this,
            &POS_Dlg_Print_Bind_Kind::slot_sub_class_btn_check_toggled);
        connect(text, &QPushButton::clicked, this,
            &POS_Dlg_Print_Bind_Kind::slot_sub_class_btn_text_clicked);
    }
    return text;
}

// Reads the ticks from the widgets. A ticked id not yet listed is put at the front, and an
// unticked id loses only its first occurrence, so an id the given list held twice keeps one entry.
void POS_Dlg_Print_Bind_Kind::collectChecks(QListWidget *list)
{
    for (int row = 0; row < list->count(); ++row) {
        QPushButton *text = textButtonOf(list, row);
        const QPushButton *check = checkBoxOf(text);
        if (!check)
            continue;
        const QString id = categoryIdOf(text);
        if (check->isChecked() && !m_boundIds.contains(id))
            m_boundIds.prepend(id);
        else if (!check->isChecked())
            m_boundIds.removeOne(id);
    }
}

// Clears only the selection highlight of the text buttons; the ticks are untouched.
void POS_Dlg_Print_Bind_Kind::uncheckAllRows(QListWidget *list)
{
    for (int row = 0; row < list->count(); ++row) {
        if (QPushButton *text = textButtonOf(list, row))
            text->setChecked(false);
    }
}

bool POS_Dlg_Print_Bind_Kind::noneChecked(QListWidget *list) const
{
    for (int row = 0; row < list->count(); ++row) {
        const QPushButton *check = checkBoxOf(textButtonOf(list, row));
        if (check && check->isChecked())
            return false;
    }
    return true;
}

void POS_Dlg_Print_Bind_Kind::selectBigClass(QPushButton *textButton)
{
    uncheckAllRows(ui->listWidget_big_class);
    textButton->setChecked(true);
    // The ticks of the sub classes shown so far go into the list before others are shown.
    collectChecks(ui->listWidget_sub_class);
    ui->listWidget_sub_class->clear();
    // The right list remembers which big class it belongs to, so a sub-class tick can update that
    // big class's tick.
    ui->listWidget_sub_class->setProperty(
        BIG_CLASS_BUTTON, QVariant::fromValue<QObject *>(textButton));
    fillCategoryList(ui->listWidget_sub_class,
        getChildCategories(qint64(categoryIdOf(textButton).toULongLong())));
}

void POS_Dlg_Print_Bind_Kind::slot_big_class_btn_text_clicked()
{
    if (auto *text = qobject_cast<QPushButton *>(sender()))
        selectBigClass(text);
}

void POS_Dlg_Print_Bind_Kind::slot_big_class_btn_check_toggled(bool checked)
{
    auto *check = qobject_cast<QPushButton *>(sender());
    auto *text = check ? qobject_cast<QPushButton *>(check->parentWidget()) : nullptr;
    if (!text)
        return;
    // Clicking the text first selects this big class, which collects and reloads the right list,
    // so the loop below ticks this class's own children.
    text->click();
    // All its sub classes follow, without each one's own handling.
    QListWidget *subs = ui->listWidget_sub_class;
    for (int row = 0; row < subs->count(); ++row) {
        if (QPushButton *box = checkBoxOf(textButtonOf(subs, row))) {
            const QSignalBlocker quiet(box);
            // These sub ticks reach m_boundIds only at the next collectChecks, when another big
            // class is selected or OK is pressed.
            box->setChecked(checked);
        }
    }
}

void POS_Dlg_Print_Bind_Kind::slot_sub_class_btn_text_clicked()
{
    auto *text = qobject_cast<QPushButton *>(sender());
    if (!text)
        return;
    uncheckAllRows(ui->listWidget_sub_class);
    text->setChecked(true);
    // Clicking the tick toggles it, so clicking a sub class's name toggles its binding through
    // slot_sub_class_btn_check_toggled.
    if (QPushButton *check = checkBoxOf(text))
        check->click();
}

void POS_Dlg_Print_Bind_Kind::slot_sub_class_btn_check_toggled(bool)
{
    auto *check = qobject_cast<QPushButton *>(sender());
    auto *text = check ? qobject_cast<QPushButton *>(check->parentWidget()) : nullptr;
    if (!text)
        return;
    QListWidget *subs = ui->listWidget_sub_class;
    uncheckAllRows(subs);
    text->setChecked(true);
    // The big class is ticked while any of its sub classes is, without ticking the others.
    auto *big = qobject_cast<QPushButton *>(subs->property(BIG_CLASS_BUTTON).value<QObject *>());
    if (QPushButton *bigCheck = checkBoxOf(big)) {
        const QSignalBlocker quiet(bigCheck);
        // Blocking stops slot_big_class_btn_check_toggled, which would reselect the big class and
        // set every child tick to one value.
        bigCheck->setChecked(!noneChecked(subs));
    }
}

void POS_Dlg_Print_Bind_Kind::on_btn_ok_clicked()
{
    // Sub classes go first, while the right list still shows the selected big class's children. A
    // big class still shown ticked, even only because a child is bound, has its own id added as
    // well.
    collectChecks(ui->listWidget_sub_class);
    collectChecks(ui->listWidget_big_class);
    done(1);
}

void POS_Dlg_Print_Bind_Kind::on_btn_cancel_clicked()
{
    // Ids collected while switching big classes stay in m_boundIds; the header's contract reads
    // them only after exec() returned 1.
    done(0);
}
