#include "app/login/operators_window.h"

#include "app/login/operator_window.h"
#include "app/main_window.h"
#include "common/messenger.h"
#include "data/users_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>

namespace app {

namespace {

// The role of a level in the operators list, the level clamped to 1..4.
QString listRole(const QString &level)
{
    bool ok = false;
    const int l = qBound(1, level.toInt(&ok), 4);
    return data::RoleName(QString::number(ok ? l : 1));
}

} // namespace

NewPasswordDialog::NewPasswordDialog(const QString &name, common::Messenger &messenger,
                                     QWidget *parent)
    : QDialog(parent), messenger_(messenger), first_(new QLineEdit), second_(new QLineEdit)
{
    setObjectName(QStringLiteral("FormNewPassword"));
    setWindowTitle(QStringLiteral("Новый пароль для оператора \"") + name + u'"');
    first_->setEchoMode(QLineEdit::Password);
    second_->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Новый пароль"), first_);
    form->addRow(QStringLiteral("Повторить новый пароль"), second_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The title bar shows the whole title, as the desktop writes it (bold, the program's name
    // after it), with room for the frame's buttons.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    QString shown = windowTitle();
    if (!QGuiApplication::applicationDisplayName().isEmpty())
        shown += QStringLiteral(" — ") + QGuiApplication::applicationDisplayName();
    const int title = QFontMetrics(titleFont).horizontalAdvance(shown);
    setMinimumWidth(std::max(minimumSizeHint().width(), title + 140));
}

QString NewPasswordDialog::password() const
{
    if (first_->text().trimmed() != second_->text().trimmed()) {
        messenger_.ErrorBox(nullptr, QStringLiteral("Ошибка при повторе нового пароля"));
        return {};
    }
    return first_->text().trimmed().isEmpty() ? QString() : first_->text();
}

QString NewPasswordDialog::Execute()
{
    return exec() == QDialog::Accepted ? password() : QString();
}

OperatorsWindow::OperatorsWindow(xbase::Table &users, const data::UserInfo &user,
                                 common::Messenger &messenger, QWidget *parent)
    : gui::ChildWindow(QStringLiteral("FormParolMain"), parent), store_(users), user_(user),
      messenger_(messenger), pages_(new QTabWidget)
{
    setWindowTitle(QStringLiteral("Парольная защита"));
    setHelpTopic(QStringLiteral("zarparol.htm"));
    pages_->addTab(buildModePage(), QStringLiteral("Режим работы"));
    pages_->addTab(buildRulesPage(), QStringLiteral("Параметры"));
    pages_->addTab(buildOperatorsPage(), QStringLiteral("Операторы"));
    pages_->addTab(buildOwnPasswordPage(), QStringLiteral("Сменить пароль"));

    auto *save = new QPushButton(QStringLiteral("Записать"));
    save->setObjectName(QStringLiteral("BitBtnSave"));
    auto *help = new QPushButton(QStringLiteral("Справка"));
    connect(save, &QPushButton::clicked, this, &OperatorsWindow::saveClicked);
    connect(help, &QPushButton::clicked, this, [this] {
        if (main_)
            main_->runCommand(QStringLiteral("HelpItemClick"));
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);

    prompt_ = [this](const QString &name) {
        return NewPasswordDialog(name, messenger_, this).Execute();
    };
    loadSettings();
    refreshGrid();
}

bool OperatorsWindow::isAdministrator() const
{
    return !user_.loggedIn || user_.UserLevel == QLatin1String("0") ||
           user_.UserLevel == QLatin1String("1");
}

QWidget *OperatorsWindow::buildModePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *who = new QGroupBox(QStringLiteral("Текущий оператор"));
    auto *form = new QFormLayout(who);
    const QString fullName =
        (user_.surname + u' ' + user_.firstName + u' ' + user_.patronymic).simplified();
    form->addRow(QStringLiteral("Имя пользователя"), new QLabel(user_.name));
    form->addRow(QStringLiteral("Ф.И.О."), new QLabel(fullName));
    form->addRow(QStringLiteral("Статус"), new QLabel(data::RoleName(user_.UserLevel)));
    layout->addWidget(who);

    auto *mode = new QGroupBox(QStringLiteral("Установить / снять парольную защиту"));
    auto *row = new QHBoxLayout(mode);
    auto *choices = new QVBoxLayout;
    protectedMode_ = new QRadioButton(QStringLiteral("Работа с установленной парольной защитой"));
    openMode_ = new QRadioButton(QStringLiteral("Работа без пароля"));
    protectedMode_->setObjectName(QStringLiteral("RadioProtected"));
    openMode_->setObjectName(QStringLiteral("RadioOpen"));
    choices->addWidget(protectedMode_);
    choices->addWidget(openMode_);
    modeImage_ = new QLabel;
    row->addLayout(choices, 1);
    row->addWidget(modeImage_);
    connect(protectedMode_, &QRadioButton::toggled, this, &OperatorsWindow::showModeImage);
    layout->addWidget(mode);
    layout->addStretch();
    mode->setEnabled(isAdministrator());
    return page;
}

QWidget *OperatorsWindow::buildRulesPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    ignoreCase_ = new QCheckBox(QStringLiteral("Ввод пароля без учета регистра"));
    layout->addWidget(ignoreCase_);
    auto *group = new QGroupBox(QStringLiteral("Смена пароля"));
    auto *g = new QVBoxLayout(group);
    adminChanges_ =
        new QCheckBox(QStringLiteral("Разрешить администратору менять пароли пользователей"));
    userChanges_ = new QCheckBox(QStringLiteral("Разрешить пользователю менять свой пароль "));
    g->addWidget(adminChanges_);
    g->addWidget(userChanges_);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget *OperatorsWindow::buildOperatorsPage()
{
    auto *page = new QWidget;
    grid_ = new QTableWidget(0, 3);
    grid_->setObjectName(QStringLiteral("GridUsers"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Код"), QStringLiteral("Имя пользователя"), QStringLiteral("Статус")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    QHeaderView *header = grid_->horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    // The status column is as wide as twelve letters Ж.
    grid_->setColumnWidth(2, grid_->fontMetrics().horizontalAdvance(QString(12, u'Ж')));
    grid_->setColumnWidth(0, grid_->fontMetrics().horizontalAdvance(QStringLiteral("Код00")));

    auto *add = new QPushButton(QStringLiteral("Добавить"));
    auto *props = new QPushButton(QStringLiteral("Свойства"));
    delete_ = new QPushButton(QStringLiteral("Удалить"));
    password_ = new QPushButton(QStringLiteral("Пароль"));
    connect(add, &QPushButton::clicked, this, [this] { propertiesClicked(true); });
    connect(props, &QPushButton::clicked, this, [this] { propertiesClicked(false); });
    connect(delete_, &QPushButton::clicked, this, &OperatorsWindow::deleteClicked);
    connect(password_, &QPushButton::clicked, this, &OperatorsWindow::passwordClicked);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { propertiesClicked(false); });
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {add, props, delete_, password_})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget *OperatorsWindow::buildOwnPasswordPage()
{
    auto *page = new QWidget;
    changeOwn_ = new QCheckBox(QStringLiteral("Изменить пароль"));
    oldPassword_ = new QLineEdit;
    newPassword_ = new QLineEdit;
    repeatPassword_ = new QLineEdit;
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Старый пароль"), oldPassword_);
    form->addRow(QStringLiteral("Новый пароль"), newPassword_);
    form->addRow(QStringLiteral("Повторить новый пароль"), repeatPassword_);
    for (QLineEdit *e : {oldPassword_, newPassword_, repeatPassword_}) {
        e->setEchoMode(QLineEdit::Password);
        e->setEnabled(false);
    }
    connect(changeOwn_, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit *e : {oldPassword_, newPassword_, repeatPassword_}) {
            e->setEnabled(on);
            e->clear();
        }
        if (on)
            oldPassword_->setFocus();
    });
    connect(oldPassword_, &QLineEdit::editingFinished, this, &OperatorsWindow::oldPasswordLeft);
    connect(repeatPassword_, &QLineEdit::editingFinished, this,
            &OperatorsWindow::repeatPasswordLeft);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(changeOwn_);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

void OperatorsWindow::loadSettings()
{
    const bool on = store_.protectionOn();
    protectedMode_->setChecked(on);
    openMode_->setChecked(!on);
    showModeImage();
    const data::PasswordRules rules = store_.rules();
    ignoreCase_->setChecked(rules.ignoreCase);
    adminChanges_->setChecked(rules.adminMayChangePasswords);
    userChanges_->setChecked(rules.userMayChangeOwn);
    password_->setEnabled(rules.adminMayChangePasswords);
    const bool admin = isAdministrator();
    pages_->setTabVisible(1, admin);
    pages_->setTabVisible(2, admin);
    pages_->setTabVisible(3, admin || rules.userMayChangeOwn);
}

void OperatorsWindow::showModeImage()
{
    const QStyle::StandardPixmap icon =
        protectedMode_->isChecked() ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxWarning;
    modeImage_->setPixmap(style()->standardIcon(icon).pixmap(48, 48));
}

void OperatorsWindow::refreshGrid()
{
    const int keep = selectedRecord();
    const std::vector<data::OperatorRow> rows = store_.rows();
    grid_->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const data::OperatorRow &r = rows[size_t(i)];
        auto *id = new QTableWidgetItem(QString::number(r.id));
        id->setData(Qt::UserRole, r.recNo);
        grid_->setItem(i, 0, id);
        grid_->setItem(i, 1, new QTableWidgetItem(r.name));
        grid_->setItem(i, 2, new QTableWidgetItem(listRole(r.level())));
    }
    if (keep > 0)
        selectRecord(keep);
    else if (!rows.empty())
        grid_->selectRow(0);
}

void OperatorsWindow::selectRecord(int recNo)
{
    for (int i = 0; i < grid_->rowCount(); ++i)
        if (grid_->item(i, 0)->data(Qt::UserRole).toInt() == recNo)
            grid_->selectRow(i);
}

int OperatorsWindow::selectedRecord() const
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= grid_->rowCount() || !grid_->item(row, 0))
        return 0;
    return grid_->item(row, 0)->data(Qt::UserRole).toInt();
}

void OperatorsWindow::Execute(MainWindow &main)
{
    main_ = &main;
    showInHost(main);
}

void OperatorsWindow::saveClicked()
{
    data::PasswordRules rules;
    rules.ignoreCase = ignoreCase_->isChecked();
    rules.adminMayChangePasswords = adminChanges_->isChecked();
    rules.userMayChangeOwn = userChanges_->isChecked();
    if (!isAdministrator())
        rules = store_.rules(); // only administrators change the rules
    const bool on = isAdministrator() ? protectedMode_->isChecked() : store_.protectionOn();
    if (!store_.saveProtection(on, rules)) {
        messenger_.ErrorBox(nullptr, QStringLiteral("Не могу записать в файл пользователей!!!\n") +
                                         store_.lastError());
        return;
    }
    close();
}

void OperatorsWindow::deleteClicked()
{
    const std::optional<data::OperatorRow> row = store_.row(selectedRecord());
    if (!row)
        return;
    if (store_.isSupervisor(*row)) {
        messenger_.ErrorBox(delete_, QStringLiteral(" Нельзя удалять администратора !!!"));
        return;
    }
    if (!messenger_.ConfirmBox(delete_,
                               QStringLiteral(" Хотите удалить пользователя \"") + row->name +
                                   QStringLiteral("\" ?"),
                               10, -10))
        return;
    if (!store_.deleteOperator(row->recNo))
        messenger_.ErrorBox(delete_, store_.lastError());
    refreshGrid();
}

void OperatorsWindow::passwordClicked()
{
    const std::optional<data::OperatorRow> row = store_.row(selectedRecord());
    if (!row || !store_.rules().adminMayChangePasswords)
        return;
    const QString password = prompt_ ? prompt_(row->name) : QString();
    if (password.isEmpty())
        return;
    if (store_.setPassword(row->recNo, password))
        messenger_.InfoBox(password_,
                           QStringLiteral("Сменили пароль для оператора \"") + row->name + u'"');
    else
        messenger_.ErrorBox(password_, store_.lastError());
}

void OperatorsWindow::propertiesClicked(bool newOperator)
{
    if (!main_)
        return;
    const int rec = newOperator ? 0 : selectedRecord();
    if (!newOperator && rec == 0)
        return;
    auto *window =
        new OperatorWindow(store_.table(), messenger_, rec, store_.rules().adminMayChangePasswords,
                           newOperator ? QStringLiteral("n") : QStringLiteral("k"));
    connect(window, &OperatorWindow::operatorSaved, this, [this](int recNo) {
        refreshGrid();
        selectRecord(recNo);
    });
    window->Execute(*main_);
}

void OperatorsWindow::oldPasswordLeft()
{
    // Checked as the field is left (or on Enter), so a wrong old password is said at once;
    // not when the user is clearing the tick to give the change up.
    if (!changeOwn_->isChecked() || QApplication::focusWidget() == changeOwn_)
        return;
    std::optional<data::OperatorRow> me = store_.row(user_.recNo);
    const bool ok = me ? store_.checkPassword(*me, oldPassword_->text(), false)
                       : oldPassword_->text().trimmed().isEmpty();
    if (!ok) {
        messenger_.ErrorBox(oldPassword_, QStringLiteral("Неверно задан старый пароль"));
        oldPassword_->setFocus();
    }
}

void OperatorsWindow::repeatPasswordLeft()
{
    if (!changeOwn_->isChecked())
        return;
    std::optional<data::OperatorRow> me = store_.row(user_.recNo);
    if (!me || !store_.checkPassword(*me, oldPassword_->text(), false)) {
        messenger_.ErrorBox(oldPassword_, QStringLiteral("Неверно задан старый пароль"));
        oldPassword_->setFocus();
        return;
    }
    if (newPassword_->text().trimmed() != repeatPassword_->text().trimmed()) {
        messenger_.ErrorBox(repeatPassword_, QStringLiteral("Ошибка при повторе нового пароля"));
        newPassword_->setFocus();
        return;
    }
    const QString quoted = u'"' + me->name + u'"';
    if (!messenger_.ConfirmBox(
            repeatPassword_, QStringLiteral("Подтвердите смену пароля для оператора ") + quoted)) {
        messenger_.InfoBox(repeatPassword_,
                           QStringLiteral("Отменили смену пароля для оператора ") + quoted);
        return;
    }
    if (!store_.setPassword(me->recNo, newPassword_->text())) {
        messenger_.ErrorBox(repeatPassword_, store_.lastError());
        return;
    }
    messenger_.InfoBox(repeatPassword_, QStringLiteral("Сменили пароль для оператора ") + quoted);
    changeOwn_->setChecked(false);
}

void OperatorsWindow::changeEvent(QEvent *event)
{
    gui::ChildWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshGrid();
}

} // namespace app
