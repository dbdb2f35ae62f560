// The texts of the archive and restore dialogs, written into their documents anew each time.
#pragma once

#include <QString>

namespace richtext {
class Document;
class StyleSheet;
} // namespace richtext

namespace payroll {

// The archive dialog's sheet: "Red" bold underlined red 14, "Font Style" bold red 10.
richtext::StyleSheet ArchiveStyles();
// The restore dialog's sheet: "Red" bold red 12.
richtext::StyleSheet RestoreStyles();

// What the archive dialog does and the name the archive gets today; with `existing` (the full
// path of an archive of that name) the warning that it exists.
void ShowArchiveOpening(richtext::Document &doc, const QString &name, const QString &existing);
// Why no archive was made: the base is not this workstation's alone.
void ShowArchiveRefusal(richtext::Document &doc);

// What a restore does, with the warning that the current data goes.
void ShowRestoreOpening(richtext::Document &doc);
// "Ошибка при распаковке файлов!!! " and the reason: the archive could not be read.
void ShowRestoreFailure(richtext::Document &doc, const QString &reason);
// The archive was read, but the base could not be replaced (nothing of it changed), or the
// replace was interrupted and is finished when the base is entered again.
void ShowRestoreNotDone(richtext::Document &doc, const QString &reason);
// "Успешное завершение операции!!! " and where the base as it was is kept.
void ShowRestoreSuccess(richtext::Document &doc, const QString &safetyArchive);

} // namespace payroll
