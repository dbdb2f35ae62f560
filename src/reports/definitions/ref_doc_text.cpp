// Reference documents: one line a document, its name and its path.
#include "reports/definitions/text_formats.h"
#include "reports/definitions/text_writing.h"

#include "common/key_value.h"
#include "common/text_routines.h"

namespace reports {

std::vector<RefDoc> LoadRefDocs(const QString &text)
{
    std::vector<RefDoc> docs;
    for (const QString &line : SplitMemoLines(text))
        if (!common::TrimText(line).isEmpty())
            docs.push_back({common::TrimText(common::GetKeyValue(line, QStringLiteral("Name"))),
                            common::TrimText(common::GetKeyValue(line, QStringLiteral("Path")))});
    return docs;
}

WrittenText RefDocText(const std::vector<RefDoc> &docs)
{
    WrittenText out;
    QStringList lines;
    for (size_t i = 0; i < docs.size(); ++i) {
        const RefDoc &d = docs[i];
        out.error = detail::LineBreakRefusal(
            detail::NamedEntry(QStringLiteral("документ"), int(i) + 1, d.Name),
            {{"Name", &d.Name}, {"Path", &d.Path}});
        if (!out.ok())
            return out;
        lines << common::KeyValueWriter()
                     .addQuoted(QStringLiteral("Name"), d.Name)
                     .addQuoted(QStringLiteral("Path"), d.Path)
                     .line();
    }
    out.text = JoinMemoLines(lines);
    return out;
}

} // namespace reports
