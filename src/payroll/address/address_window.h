// The structured-address window: the address entered part by part, the first five parts chosen
// from the classifier's look-up list of the level being entered (scoped to the parts above it),
// house, block and flat typed. A record window opens it for its address element through
// gui::Services (the caller's edit gets the address text and the data module's AddressHandOver
// the nine parts); the KLADR loader opens it as a viewer of the classifier. A new window for
// every call.
#pragma once

#include "gui/child_window.h"
#include "gui/services.h"
#include "payroll/address/address_form.h"

#include <QPointer>

#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace gui {
class ButtonEdit;
class WindowHost;
} // namespace gui

namespace payroll {

class AddressListModel;

class AddressWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormAddresNew";

    // Sets the window up and shows it in the host. nullptr when no base is open, when a part's
    // field is missing from the table (the callout named it) or a classifier table would not
    // open.
    static AddressWindow *Execute(gui::WindowHost &host, const gui::AddressRequest &request);

    AddressWindow(gui::WindowHost &host, const gui::AddressRequest &request);
    ~AddressWindow() override;

    // "Сохранить": the hand-over, the caller's edit, then the window closes.
    void Save();
    // The list's current row into the active level's field; with focus, the focus goes there.
    void PickFromList(bool focus);

    gui::ButtonEdit *levelEdit(AddressLevel level) const { return levels_[size_t(level)].edit; }
    QFrame *levelPanel(AddressLevel level) const { return levels_[size_t(level)].panel; }
    QLineEdit *partEdit(data::InfoAddres::Part part) const;
    QTableView *list() const { return list_; }
    QLabel *errorLine() const { return errorText_; }
    QPushButton *saveButton() const { return save_; }
    std::optional<AddressLevel> activeLevel() const { return active_; }
    AddressForm &form() { return form_; }
    // The texts of the nine fields.
    data::InfoAddres values() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool enterMovesFocus(QWidget *focused) const override;
    bool saveKeyPressed() override;

private:
    struct Level
    {
        QFrame *panel = nullptr;
        QLabel *caption = nullptr;
        gui::ButtonEdit *edit = nullptr;
    };

    bool setUp(const gui::AddressRequest &request);
    QWidget *buildLevel(AddressLevel level, const QString &caption);
    void PanelEnter(AddressLevel level);
    void PanelExit(AddressLevel level);
    void paintActive(bool highlighted);
    void showError(const QString &text);
    void levelChanged(AddressLevel level);

    gui::WindowHost &host_;
    AddressForm form_;
    std::array<Level, kAddressLevels> levels_;
    QLineEdit *index_, *house_, *bulk_, *flat_;
    QLabel *errorIcon_, *errorText_;
    QPushButton *save_, *cancel_;
    QFrame *listFrame_;
    QTableView *list_;
    AddressListModel *model_;
    std::optional<AddressLevel> active_;
    int lastKey_ = 0;
    bool setUp_ = false;
    bool completing_ = false;
    QString callerName_;
    QPointer<QWidget> caller_;
    QPointer<QLineEdit> target_;
};

// The Services entry of the address window.
gui::Services::Handlers AddressWindowHandlers(gui::WindowHost &host);

} // namespace payroll
