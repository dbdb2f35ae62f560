// The rebuild of chosen tables' indexes after a power cut or any other abnormal end of work
// (the index window's logic). The base's file list (TDMform::InitFiles: the fixed tables and the
// user journals whose files exist) is offered with a tick each, every one ticked at first.
//
// A rebuild needs each ticked table alone. Other workstations may stay in the base: they are
// found per table by trying to open it exclusively. When any ticked table is in use elsewhere,
// those are unticked, counted and nothing is rebuilt; the next rebuild takes the ones still
// ticked. Each table is rebuilt through TDMform::ErrorDo: its tags from the table's list (or the
// ones its index names), written into a new index file that replaces the old one when complete,
// under the data module's index progress. A table another workstation opens in between is left
// as it is and reported by ErrorDo, and stays ticked; a table whose file is missing is reported
// and skipped; the others are rebuilt and unticked.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace data {
class TDMform;
}

namespace payroll {

class IndexRecovery
{
public:
    explicit IndexRecovery(data::TDMform &dm);

    // The file list anew, every file ticked. False when it cannot be built (the message was
    // shown); the list is then empty.
    bool Load();

    int count() const { return int(files_.size()); }
    // What the list shows for file i: its description ("Справочник работников").
    QString description(int i) const;
    QString fileName(int i) const;
    bool ticked(int i) const { return files_[size_t(i)].ticked; }
    void setTicked(int i, bool on) { files_[size_t(i)].ticked = on; }
    void setAll(bool on);
    int tickedCount() const;
    // "Отмеченно n файлов..." or "Ни одного файла не отмеченно...".
    QString StatusText() const;

    struct Result
    {
        // Ticked tables in use elsewhere: unticked, and nothing was rebuilt (0: the rebuild ran).
        int busy = 0;
        QStringList rebuilt; // the tables rebuilt, by file name
        QStringList skipped; // ticked tables left as they were (missing, or in use meanwhile)

        bool warned() const { return busy > 0; }
    };
    // Closes the data module's tables and rebuilds the ticked ones. Rebuilt tables stay open.
    Result Rebuild();

private:
    struct File
    {
        QString name, tag, description;
        bool ticked = true;
    };
    bool exists(const File &f) const;

    data::TDMform &dm_;
    std::vector<File> files_;
};

} // namespace payroll
