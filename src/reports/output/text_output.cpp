// The text output of a run: txt\ot<k>.txt in the Windows code page and the user's copy.
#include "reports/output/text_output.h"

#include "reports/definitions/definition_record.h"
#include "reports/engine/report_engine.h"

#include "common/codepage_text.h"
#include "common/file_routines.h"
#include "common/messenger.h"
#include "common/paths.h"
#include "data/data_module.h"
#include "richtext/plain_text.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace reports {

namespace {

// Characters of the Windows code page that the DOS code page has no place for.
int lostInDos(const QByteArray &cp1251)
{
    int lost = 0;
    // A '?' in the input is either a real question mark or a character already counted while the
    // text was encoded, so it is skipped to avoid counting it twice.
    for (char b : cp1251)
        if (b != '?' && common::AnsiByteToOem(static_cast<unsigned char>(b)) == '?')
            ++lost;
    return lost;
}

// Returns an empty string on success, otherwise the message to show. QSaveFile puts the new
// content in place at commit(), so a failed write leaves an existing file as it was.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return QStringLiteral("Не могу записать файл %1: %2")
            .arg(QDir::toNativeSeparators(path), out.errorString());
    return {};
}

// A stored name under the base folder: its folders found without regard to case, the file itself
// may be missing.
QString underBase(const QString &base, const QString &stored)
{
    const common::ResolvedPath r =
        common::ResolveStoredPath(base, stored, common::PathMode::MayCreateLeaf);
    // If the stored name cannot be resolved, it is simply joined to the base, so the caller still
    // gets a path to try.
    return r.ok ? r.path : common::PathUnder(base, stored);
}

} // namespace

QString ProposedTextFileName(ReportEngine &engine)
{
    data::TDMform &dm = engine.ctx.dm;
    const QString name = !dm.OutputFileName.trimmed().isEmpty() ? dm.OutputFileName.trimmed()
                                                                : engine.ctx.def.NAMETXT.trimmed();
    // An absolute name is given as it is; an empty one must not be joined, or the dialog would
    // propose the base folder itself.
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return underBase(dm.BaseFolder(), name);
}

QString WriteTextOutput(ReportEngine &engine, const richtext::Document &result,
                        const TextFileChooser &choose)
{
    RunContext &ctx = engine.ctx;
    data::TDMform &dm = ctx.dm;
    common::Messenger &messenger = dm.messenger();
    // The user is asked before anything is written. A missing chooser counts as a cancelled
    // dialog.
    const QString chosen = choose ? choose(ProposedTextFileName(engine)) : QString();
    if (chosen.isEmpty())
        return {};

    int replaced = 0;
    const QByteArray text =
        richtext::writePlainText(result, richtext::TextEncoding::Cp1251, 0, &replaced);
    const bool dos = ctx.look.DOSCODIR;
    // Both losses are added up: 2 characters missing from the Windows code page and 1 more missing
    // from the DOS one are reported as 3. The warning does not stop the output.
    const int lost = replaced + (dos ? lostInDos(text) : 0);
    if (lost > 0)
        messenger.WarningBox(nullptr,
                             QStringLiteral("Символов, которых нет в кодировке файла: %1. Они "
                                            "записаны как \"?\".")
                                 .arg(lost));

    const QString own = underBase(dm.BaseFolder(), QStringLiteral("txt\\ot") + ctx.RunFileKey +
                                                       QStringLiteral(".txt"));
    // The run's own file stays in the Windows code page even with DOSCODIR. It must be written
    // first, since the user's file is made from it.
    if (const QString error = writeFile(own, text); !error.isEmpty()) {
        messenger.ErrorBox(nullptr, error);
        return {};
    }
    try {
        if (dos)
            common::CopyFileToOem(own, chosen);
        else
            common::CopyFileStream(own, chosen);
    } catch (const common::FileError &e) {
        // The run's own file remains after a failed copy, and NAMETXT is not touched.
        messenger.ErrorBox(nullptr, e.text());
        return {};
    }

    // The new name goes into a copy first. ctx.def takes it over only after WriteDefinition
    // succeeds, so the definition in memory does not run ahead of the stored one; the output
    // counts as done either way.
    ReportDefinition changed = ctx.def;
    changed.NAMETXT = common::StoredPathUnder(dm.BaseFolder(), chosen);
    if (changed.NAMETXT != ctx.def.NAMETXT && WriteDefinition(dm, changed, ctx.def))
        ctx.def.NAMETXT = changed.NAMETXT;
    return chosen;
}

} // namespace reports
