// Template names and the menu icon: one key-value line (older texts may spread them over
// several).
#include "reports/definitions/text_formats.h"
#include "reports/definitions/text_writing.h"

#include "common/key_value.h"
#include "common/paths.h"

namespace reports {

InfoMask LoadMaskDefs(const QString &text, MaskMode mode, const QString &kind)
{
    InfoMask masks;
    for (const QString &line : SplitMemoLines(text))
        ParseDefinitionLine(line, masks);
    // A pay statement prints no title sheet: the one template it names is its heading.
    if (mode == MaskMode::Run && kind.trimmed() == QLatin1String("RAS") &&
        masks.MaskHeading.isEmpty()) {
        masks.MaskHeading = masks.MaskTitle;
        masks.MaskTitle.clear();
    }
    return masks;
}

WrittenText SaveMask(const InfoMask &masks, const QString &baseFolder)
{
    const std::pair<const char *, const QString *> names[] = {
        {"MaskTitle", &masks.MaskTitle},       {"MaskMain", &masks.MaskMain},
        {"MaskFooter", &masks.MaskFooter},     {"MaskHeading", &masks.MaskHeading},
        {"MaskSumSheet", &masks.MaskSumSheet}, {"MaskHelp", &masks.MaskHelp},
        {"MaskIco", &masks.MaskIco},
    };
    WrittenText out;
    common::KeyValueWriter w;
    bool any = false;
    for (const auto &[key, value] : names) {
        if (value->isEmpty())
            continue;
        out.error = detail::LineBreakRefusal(QStringLiteral("имена шаблонов"), {{key, value}});
        if (!out.ok())
            return out;
        w.addQuoted(QLatin1String(key), common::StoredPathUnder(baseFolder, *value));
        any = true;
    }
    if (any)
        out.text = JoinMemoLines({w.line()});
    return out;
}

} // namespace reports
