#include "app/login/operator_window.h"

#include "app/main_window.h"
#include "common/messenger.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace app {

namespace {

const QStringList &roles()
{
    static const QStringList list{QStringLiteral("Администратор"), QStringLiteral("Бухгалтер"),
                                  QStringLiteral("Кадровик"), QStringLiteral("Пользователь")};
    return list;
}

} // namespace

OperatorWindow::OperatorWindow(xbase::Table &users, common::Messenger &messenger, int recNo,
                               bool adminMayChangePasswords, const QString &mode, QWidget *parent)
    : gui::ChildWindow(QStringLiteral("FormParolSv"), parent), store_(users), messenger_(messenger),
      recNo_(recNo), adminMayChangePasswords_(adminMayChangePasswords),
      newOperator_(mode == QLatin1String("n")), login_(new QLineEdit), role_(new QComboBox),
      surname_(new QLineEdit), firstName_(new QLineEdit), patronymic_(new QLineEdit),
      save_(new QPushButton(newOperator_ ? QStringLiteral("Добавить") : QStringLiteral("Записать")))
{
    setHelpTopic(QStringLiteral("zarparol.htm"));
    login_->setObjectName(QStringLiteral("EditName"));
    login_->setMaxLength(20);
    role_->addItems(roles());
    role_->setCurrentIndex(1);
    auto *names = new QFormLayout;
    names->addRow(QStringLiteral("Имя пользователя"), login_);
    names->addRow(QStringLiteral("Статус"), role_);
    names->addRow(QStringLiteral("Фамилия"), surname_);
    names->addRow(QStringLiteral("Имя"), firstName_);
    names->addRow(QStringLiteral("Отчество"), patronymic_);

    auto *left = new QVBoxLayout;
    left->addLayout(names);
    left->addWidget(buildPasswords());
    left->addWidget(buildLayouts());
    left->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(buildRights(), 1);

    auto *cancel = new QPushButton(QStringLiteral("Отменить"));
    connect(save_, &QPushButton::clicked, this, [this] {
        if (saveClicked())
            close();
    });
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    if (newOperator_) {
        setWindowTitle(QStringLiteral("Ввод нового оператора"));
        save_->setEnabled(false);
        connect(login_, &QLineEdit::editingFinished, this, [this] {
            if (login_->hasFocus() || !save_->isEnabled())
                nameLeft();
        });
    } else {
        load();
    }
}

QWidget *OperatorWindow::buildRights()
{
    auto *box = new QGroupBox(QStringLiteral("Полномочия"));
    auto *grid = new QGridLayout(box);
    const auto &order = data::RightsGroupOrder();
    for (int k = 0; k < data::kRightCount; ++k) {
        const int n = order[size_t(k)];
        auto *check = new QCheckBox(data::RightCaption(n));
        check->setObjectName(QStringLiteral("Right%1").arg(n));
        rights_[size_t(n - 1)] = check;
        // Three columns, filled top to bottom.
        grid->addWidget(check, k % 6, k / 6);
    }
    return box;
}

QWidget *OperatorWindow::buildLayouts()
{
    auto *box = new QGroupBox(QStringLiteral("Применять описание формы"));
    auto *v = new QVBoxLayout(box);
    layouts_ = new QButtonGroup(this);
    const QStringList items{QStringLiteral("Общие формы по умолчанию"),
                            QStringLiteral("Только собственные формы"),
                            QStringLiteral("Формы другого пользователя")};
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items[i]);
        layouts_->addButton(radio, i);
        v->addWidget(radio);
    }
    layouts_->button(0)->setChecked(true);
    otherOperator_ = new QComboBox;
    for (const data::OperatorRow &r : store_.rows())
        otherOperator_->addItem(r.name, r.id);
    otherOperator_->setVisible(false);
    v->addWidget(otherOperator_);
    connect(layouts_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (id == 2)
            otherOperator_->setVisible(on);
    });
    return box;
}

QWidget *OperatorWindow::buildPasswords()
{
    auto *box = new QGroupBox(QStringLiteral("Пароль"));
    auto *form = new QFormLayout(box);
    changePassword_ = new QCheckBox(QStringLiteral("Изменить пароль"));
    oldPassword_ = new QLineEdit;
    newPassword_ = new QLineEdit;
    repeatPassword_ = new QLineEdit;
    for (QLineEdit *e : {oldPassword_, newPassword_, repeatPassword_})
        e->setEchoMode(QLineEdit::Password);
    if (newOperator_) {
        // A new operator always gets his password; there is no old one.
        changePassword_->setVisible(false);
        form->addRow(QStringLiteral("Введите пароль"), newPassword_);
        form->addRow(QStringLiteral("Повторите пароль"), repeatPassword_);
    } else {
        // An administrator sets the new password; the old one is never shown or asked.
        form->addRow(changePassword_);
        form->addRow(QStringLiteral("Новый пароль"), newPassword_);
        form->addRow(QStringLiteral("Повторить новый пароль"), repeatPassword_);
        changePassword_->setEnabled(adminMayChangePasswords_);
        newPassword_->setEnabled(false);
        repeatPassword_->setEnabled(false);
        connect(changePassword_, &QCheckBox::toggled, this, [this](bool on) {
            newPassword_->setEnabled(on);
            repeatPassword_->setEnabled(on);
        });
    }
    oldPassword_->setVisible(false);
    return box;
}

void OperatorWindow::load()
{
    const std::optional<data::OperatorRow> row = store_.row(recNo_);
    if (!row)
        return;
    setWindowTitle(QStringLiteral("Свойства оператора \"") + row->name + u'"');
    login_->setText(row->name);
    login_->setReadOnly(true);
    const int level = row->level().toInt();
    role_->setCurrentIndex(qBound(0, level - 1, 3));
    role_->setEnabled(false);
    surname_->setText(row->surname);
    firstName_->setText(row->firstName);
    patronymic_->setText(row->patronymic);
    const data::RightsFlags rights = data::ParseRights(row->flags);
    for (int n = 1; n <= data::kRightCount; ++n)
        rights_[size_t(n - 1)]->setChecked(rights[size_t(n - 1)]);
    if (QAbstractButton *b = layouts_->button(qBound(0, row->vuf, 2)))
        b->setChecked(true);
    const int other = otherOperator_->findData(row->idforms.toInt());
    if (other >= 0)
        otherOperator_->setCurrentIndex(other);
}

void OperatorWindow::Execute(MainWindow &main)
{
    showInHost(main);
}

bool OperatorWindow::nameLeft()
{
    const QString name = login_->text().trimmed();
    QString error;
    if (name.isEmpty())
        error = QStringLiteral("Не задано имя пользователя. Попробуйте еще раз.");
    else if (store_.nameTaken(name))
        error = QStringLiteral("Пользователь с таким именем уже есть. Попробуйте еще раз.");
    if (!error.isEmpty()) {
        messenger_.ErrorBox(login_, error, -20, 0);
        save_->setEnabled(false);
        login_->setFocus();
        return false;
    }
    save_->setEnabled(true);
    newPassword_->setFocus();
    return true;
}

bool OperatorWindow::passwordsAgree()
{
    if (newPassword_->text().trimmed() == repeatPassword_->text().trimmed())
        return true;
    messenger_.ErrorBox(repeatPassword_, newOperator_
                                             ? QStringLiteral("Ошибка при повторе пароля")
                                             : QStringLiteral("Ошибка при повторе нового пароля"));
    newPassword_->setFocus();
    return false;
}

bool OperatorWindow::saveClicked()
{
    const bool setPassword = newOperator_ || changePassword_->isChecked();
    if (setPassword && !passwordsAgree())
        return false;
    int rec = recNo_;
    if (newOperator_) {
        if (!nameLeft())
            return false;
        const int index = role_->currentIndex();
        const int level = index == 0 ? 0 : index + 1;
        rec = store_.AddOperator(login_->text(), newPassword_->text(), patronymic_->text(),
                                 firstName_->text(), surname_->text(), level);
    } else {
        if (!store_.saveNames(rec, login_->text(), surname_->text(), firstName_->text(),
                              patronymic_->text()) ||
            (setPassword && !store_.setPassword(rec, newPassword_->text())))
            rec = 0;
    }
    data::RightsFlags rights{};
    for (int n = 1; n <= data::kRightCount; ++n)
        rights[size_t(n - 1)] = rights_[size_t(n - 1)]->isChecked();
    const int vuf = qMax(0, layouts_->checkedId());
    const QString other = otherOperator_->currentData().isValid()
                              ? QString::number(otherOperator_->currentData().toInt())
                              : QString();
    if (rec == 0 || !store_.SaveOperatorRights(rec, rights, vuf, other)) {
        messenger_.ErrorBox(save_, QStringLiteral("Не могу записать в файл пользователей!!!\n") +
                                       store_.lastError());
        return false;
    }
    emit operatorSaved(rec);
    return true;
}

} // namespace app
