// "Программные настройки": the base's settings row, the look of the window panel and of hints,
// and the list of information bases, on three pages "Общие", "Вид" and "Базы данных". Changes
// of the look are shown on the main window at once; everything is stored only by
// "Сохранить" (also Ctrl+Enter). Closing without saving puts the stored hint style back; the
// panel keeps the look last shown until the next start. The rules live in SettingsForm.
#pragma once

#include "app/settings/settings_form.h"
#include "gui/child_window.h"

#include <QColor>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace gui {
class ButtonEdit;
}

namespace app {

class BaseEntryDialog;
class MainWindow;

class FormSet : public gui::ChildWindow
{
    Q_OBJECT
public:
    // "Настройки": opens the window on `page` (0 "Общие", 1 "Вид", 2 "Базы данных"), or brings
    // the open one forward. nullptr when the settings could not be read (said).
    static FormSet *Execute(MainWindow &main, int page);

    explicit FormSet(MainWindow &main);
    ~FormSet() override;

    SettingsForm &form() { return *form_; }
    QTabWidget *pages() const { return pages_; }
    gui::ButtonEdit *vopEdit(int k) const { return vop_[k]; }
    QLineEdit *vopNameEdit(int k) const { return vopName_[k]; }
    QTableWidget *grid() const { return grid_; }
    QLabel *stopMonthLabel() const { return stopLabel_; }
    // A control by its object name ("CheckVopDel", "ComboPanelOr", "BitBtnSave" ...).
    template <class T> T *control(const QString &name) const { return findChild<T *>(name); }

    // How the entry dialog and the colour choice are run (modally by default; tests answer them
    // themselves).
    void setEntryRunner(std::function<uint32_t(BaseEntryDialog &)> run)
    {
        entryRunner_ = std::move(run);
    }
    void setColorChooser(std::function<QColor(const QColor &current)> choose)
    {
        colorChooser_ = std::move(choose);
    }

    uint32_t currentRecno() const;
    void goToRecno(uint32_t recno);

    // The buttons.
    void SaveClick();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void RaiseClick();
    void LowerClick();
    void ColorWinClick();
    void ColorHintClick();
    // Ctrl+PgUp and Ctrl+PgDn: the next page, from the last back to the first.
    void NextPage();

protected:
    bool saveKeyPressed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildLookPage();
    QWidget *buildBasesPage();
    void fill();
    void fillLook();
    void fillGrid();
    void applyBaseRules();
    void showStopMonth();
    void lookChanged();
    void previewLook();
    void pickVop(int k);
    uint32_t runEntry(QChar mode);

    MainWindow &main_;
    std::unique_ptr<SettingsForm> form_;
    std::function<uint32_t(BaseEntryDialog &)> entryRunner_;
    std::function<QColor(const QColor &)> colorChooser_;
    bool filling_ = false;

    QTabWidget *pages_ = nullptr;
    gui::ButtonEdit *vop_[4] = {};
    QLineEdit *vopName_[4] = {};
    QCheckBox *vopDel_ = nullptr;
    QCheckBox *vopFind_ = nullptr;
    QCheckBox *ignoreSt_ = nullptr;
    QCheckBox *closeMsg_ = nullptr;
    QLabel *stopLabel_ = nullptr;
    QPushButton *raise_ = nullptr;
    QPushButton *lower_ = nullptr;

    QComboBox *panelView_ = nullptr;
    QCheckBox *corners_ = nullptr;
    QCheckBox *colorBut_ = nullptr;
    QCheckBox *msgBold_ = nullptr;
    QCheckBox *tabDrag_ = nullptr;
    QPushButton *colorWin_ = nullptr;
    QComboBox *panelOr_ = nullptr;
    QButtonGroup *panelHv_ = nullptr;
    QSpinBox *panelLen_ = nullptr;
    QSpinBox *panelH_ = nullptr;
    QButtonGroup *hint_ = nullptr;
    QComboBox *corner_ = nullptr;
    QPushButton *colorHint_ = nullptr;

    QTableWidget *grid_ = nullptr;
    QCheckBox *flags_[4] = {};
    QPushButton *add_ = nullptr;
    QPushButton *edit_ = nullptr;
    QPushButton *delete_ = nullptr;
};

// Registers "Настройки" (SetItemClick) with the main window: the window on its first page.
void ProvideSettingsCommand(MainWindow &main);

} // namespace app
