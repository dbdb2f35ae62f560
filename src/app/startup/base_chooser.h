// The base chooser shown at start when the list asks for it: the list of bases with the one
// chosen last marked, the buttons the list's settings allow, and the folder of the chosen base
// as the answer.
#pragma once

#include "app/startup/base_list_editor.h"
#include "app/startup/field_dialog.h"
#include "data/table_object.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QStatusBar;
class QTableWidget;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace app {

class BaseEntryDialog;

class BaseChooser : public FieldDialog
{
    Q_OBJECT
public:
    BaseChooser(data::TDMform &dm, common::Messenger &messenger, QWidget *parent = nullptr);
    ~BaseChooser() override;

    // Shows the chooser modally: the folder of the chosen base, empty when none was chosen.
    QString Execute();
    const QString &answer() const { return answer_; }

    // How the entry dialog is run (modally by default; tests fill and accept it themselves).
    void setEntryRunner(std::function<uint32_t(BaseEntryDialog &)> run)
    {
        entryRunner_ = std::move(run);
    }
    // What "Справка" shows.
    void setHelp(std::function<void()> help) { help_ = std::move(help); }

    // Reads the list into the grid; done when the chooser is first shown.
    void load();
    BaseListEditor &list() { return list_; }
    QTableWidget *grid() const { return grid_; }
    QPushButton *button(const QString &objectName) const;
    QStatusBar *statusBar() const { return status_; }
    uint32_t currentRecno() const;
    void goToRecno(uint32_t recno);

    // The buttons.
    void SelectClick();
    void AddClick();
    void EditClick();
    void DeleteClick();

protected:
    void showEvent(QShowEvent *event) override;
    void ctrlEnterPressed() override { SelectClick(); }
    // Enter on the list chooses the base under the cursor, as a double click does; elsewhere
    // it moves on.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillGrid();
    void enableButtons();
    void onRowChanged();
    uint32_t runEntry(QChar mode);

    data::TDMform &dm_;
    common::Messenger &messenger_;
    data::TableObject table_{QStringLiteral("TableBase")};
    BaseListEditor list_;
    QString answer_;
    bool loaded_ = false;
    uint32_t marked_ = 0; // the current row, drawn with the marker
    std::function<uint32_t(BaseEntryDialog &)> entryRunner_;
    std::function<void()> help_;
    QTableWidget *grid_;
    QStatusBar *status_;
    QLabel *version_;
    QPushButton *select_;
    QPushButton *add_;
    QPushButton *edit_;
    QPushButton *delete_;
};

} // namespace app
