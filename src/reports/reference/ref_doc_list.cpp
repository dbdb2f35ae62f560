/*
 * Edits one definition's list of reference documents in memory and writes it back in one go. Load
 * fills two equal copies: entries_, which the edits change, and read_, which stays as loaded so
 * that Close can tell whether there is anything to write. The edits, the preview and the open all
 * work on current_, which is -1 or a valid index into entries_. The state found by currentFile
 * decides what preview draws and whether checkOpen agrees.
 */
#include "reports/reference/ref_doc_list.h"

#include "reports/definitions/text_formats.h"

#include "common/messenger.h"
#include "common/paths.h"
#include "data/data_module.h"
#include "richtext/document.h"
#include "richtext/document_io.h"

#include <QDir>
#include <QFileInfo>

namespace reports {

RefDocList::RefDocList(data::TDMform &dm, common::Messenger &messenger, QString baseFolder)
    : dm_(dm), messenger_(messenger), base_(std::move(baseFolder))
{
}

bool RefDocList::Load(int recNo)
{
    const std::optional<ReportDefinition> def = LoadDefinition(dm_, recNo);
    // Nothing is assigned until the read has succeeded, so a failed Load leaves the earlier list
    // as it was.
    if (!def)
        return false;
    def_ = *def;
    read_ = LoadRefDocs(def_.INFO);
    entries_ = read_;
    current_ = entries_.empty() ? -1 : 0;
    return true;
}

// The pointer goes into entries_, so fetch it again after add, deleteCurrent or Load.
const RefDoc *RefDocList::currentEntry() const
{
    return current_ >= 0 && current_ < int(entries_.size()) ? &entries_[size_t(current_)] : nullptr;
}

void RefDocList::select(int index)
{
    if (index >= 0 && index < int(entries_.size()))
        current_ = index;
}

RefDocFile RefDocList::currentFile() const
{
    RefDocFile file;
    const RefDoc *entry = currentEntry();
    if (!entry)
        return file;
    file.path = QDir::cleanPath(common::PathUnder(base_, entry->Path));
    const QString shown = QDir::toNativeSeparators(file.path);
    const QFileInfo info(file.path);
    // Only the part after the last dot counts, in lower case: "Info.RTF" gives "rtf".
    const QString ext = info.suffix().toLower();
    // Existence is tested before the format, so an absent .txt is reported as missing. A path that
    // names a folder lands here too, since isFile is false for it.
    if (entry->Path.trimmed().isEmpty() || !info.isFile()) {
        file.state = RefDocFileState::Missing;
        file.previewLine = QStringLiteral("Файл ") + shown + QStringLiteral(" не существует!!!");
        file.message = QStringLiteral("Файл ") + entry->Path + QStringLiteral(" не существует!!!");
    } else if (ext != QLatin1String("rtf") && ext != QLatin1String("rvf")) {
        file.state = RefDocFileState::WrongFormat;
        const QString tail = QStringLiteral(" может быть форматов: rtf, rvf !!!");
        file.previewLine = QStringLiteral("Файл ") + shown + tail;
        file.message = QStringLiteral("Файл ") + entry->Path + tail;
    } else {
        file.state = RefDocFileState::Readable;
    }
    return file;
}

void RefDocList::preview(richtext::Document &doc) const
{
    doc.clear();
    const RefDocFile file = currentFile();
    switch (file.state) {
    case RefDocFileState::None:
        return;
    case RefDocFileState::Missing:
    case RefDocFileState::WrongFormat:
        doc.addParagraph(file.previewLine);
        return;
    case RefDocFileState::Readable: {
        QString error;
        if (!richtext::loadDocumentFile(file.path, doc, &error)) {
            // A reader that fails midway may leave part of the text behind, so the document is
            // emptied again before the error line.
            doc.clear();
            doc.addParagraph(QStringLiteral("Файл ") + QDir::toNativeSeparators(file.path) +
                             QStringLiteral(": ") + error);
        }
        return;
    }
    }
}

bool RefDocList::checkOpen(QObject *control) const
{
    const RefDocFile file = currentFile();
    if (file.state == RefDocFileState::Readable)
        return true;
    if (file.state != RefDocFileState::None)
        messenger_.ErrorBox(control, file.message);
    return false;
}

void RefDocList::add()
{
    entries_.push_back({QStringLiteral("Новый"), QString()});
    current_ = int(entries_.size()) - 1;
}

QString RefDocList::StoredPath(const QString &baseFolder, const QString &fullPath)
{
    // With the base C:/Base, the file C:/docs/rules.rtf becomes "../docs/rules.rtf" here and
    // "..\docs\rules.rtf" after the replacement.
    QString relative = QDir(baseFolder).relativeFilePath(QDir::cleanPath(fullPath));
    relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return relative;
}

QString RefDocList::EntryName(const QString &fullPath)
{
    return QFileInfo(fullPath).completeBaseName();
}

void RefDocList::chooseFile(const QString &fullPath)
{
    if (current_ < 0 || fullPath.isEmpty())
        return;
    // The name is replaced together with the path, so a name typed earlier is lost when a file is
    // chosen.
    RefDoc &entry = entries_[size_t(current_)];
    entry.Path = StoredPath(base_, fullPath);
    entry.Name = EntryName(fullPath);
}

void RefDocList::rename(const QString &name)
{
    if (current_ >= 0)
        entries_[size_t(current_)].Name = name;
}

void RefDocList::setPath(const QString &path)
{
    if (current_ >= 0)
        entries_[size_t(current_)].Path = path;
}

bool RefDocList::deleteCurrent(QObject *control)
{
    const RefDoc *entry = currentEntry();
    if (!entry)
        return false;
    if (!messenger_.ConfirmBox(control, QStringLiteral("Материал \"") + entry->Name +
                                            QStringLiteral("\"\nбудет удален. Подтвердите "
                                                           "удаление !")))
        return false;
    // The next entry slides into the freed index. Of three entries, deleting index 1 keeps
    // current_ at 1, the former third; deleting index 2 moves it to 1; deleting a sole entry gives
    // -1.
    entries_.erase(entries_.begin() + current_);
    if (current_ >= int(entries_.size()))
        current_ = int(entries_.size()) - 1;
    return true;
}

bool RefDocList::changed() const
{
    return entries_ != read_;
}

bool RefDocList::Close(QObject *control)
{
    if (!changed())
        return true;
    const WrittenText text = RefDocText(entries_);
    bool written = false;
    if (!text.ok()) {
        messenger_.ErrorBox(control, QStringLiteral("Не удалось сохранить справочные материалы: ") +
                                         text.error);
    } else {
        // The edit goes into a copy while def_ still holds the definition as last read or written.
        // Both def_ and read_ move on only after a successful write, so after a failed one
        // changed() stays true and the next Close tries again.
        ReportDefinition changedDef = def_;
        changedDef.INFO = text.text;
        written = WriteDefinition(dm_, changedDef, def_);
        if (written) {
            def_ = changedDef;
            read_ = entries_;
        }
    }
    if (written)
        return true;
    return messenger_.ConfirmBox(
        control, QStringLiteral("Список справочных материалов не записан.\nЗакрыть окно без "
                                "записи изменений?"));
}

} // namespace reports
