// The XML side of the workbook filler: namespaces looked up where an element stands, parts read
// with a depth limit and written back without changing what was not touched (prefixes,
// declarations, comments, blanks between elements).
#include "platform/xlsx_filler.h"
#include "platform/xlsx_internal.h"

#include <cstring>
#include <string>

namespace platform::xlsx {

namespace {

bool namespaceIs(const char *uri, Ns ns)
{
    const auto eq = [uri](const char *s) { return std::strcmp(uri, s) == 0; };
    switch (ns) {
    case Ns::Main:
        return eq("http://schemas.openxmlformats.org/spreadsheetml/2006/main") ||
               eq("http://purl.oclc.org/ooxml/spreadsheetml/main");
    case Ns::Relationships:
        return eq("http://schemas.openxmlformats.org/officeDocument/2006/relationships") ||
               eq("http://purl.oclc.org/ooxml/officeDocument/relationships");
    case Ns::Package:
        return eq("http://schemas.openxmlformats.org/package/2006/relationships");
    case Ns::ContentTypes:
        return eq("http://schemas.openxmlformats.org/package/2006/content-types");
    }
    return false;
}

// The namespace a prefix ("" for the default) names at `node`, or null.
const char *lookupNamespace(pugi::xml_node node, const std::string &prefix)
{
    const std::string attr = prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix;
    for (; node && node.type() == pugi::node_element; node = node.parent())
        if (pugi::xml_attribute a = node.attribute(attr.c_str()))
            return a.value();
    return nullptr;
}

// The deepest nesting of elements, walked without recursion.
int depthOf(const pugi::xml_document &doc, int maxDepth)
{
    pugi::xml_node n = doc.first_child();
    int depth = 1, deepest = 1;
    while (n) {
        if (n.first_child()) {
            n = n.first_child();
            deepest = std::max(deepest, ++depth);
            if (deepest > maxDepth)
                break;
            continue;
        }
        while (!n.next_sibling()) {
            n = n.parent();
            if (--depth == 0)
                return deepest;
        }
        n = n.next_sibling();
    }
    return deepest;
}

struct ByteWriter : pugi::xml_writer
{
    QByteArray out;
    void write(const void *data, size_t size) override
    {
        out.append(static_cast<const char *>(data), qsizetype(size));
    }
};

} // namespace

std::string PrefixOf(const char *qualified)
{
    const char *colon = std::strchr(qualified, ':');
    return colon ? std::string(qualified, size_t(colon - qualified + 1)) : std::string();
}

bool InNamespace(const pugi::xml_node &node, Ns ns)
{
    std::string prefix = PrefixOf(node.name());
    if (!prefix.empty())
        prefix.pop_back();
    const char *uri = lookupNamespace(node, prefix);
    return uri && namespaceIs(uri, ns);
}

pugi::xml_attribute NamespacedAttribute(const pugi::xml_node &node, Ns ns, const char *local)
{
    for (pugi::xml_attribute a : node.attributes()) {
        const char *colon = std::strchr(a.name(), ':');
        if (!colon || std::strcmp(colon + 1, local) != 0)
            continue;
        const std::string prefix(a.name(), size_t(colon - a.name()));
        if (prefix == "xmlns")
            continue;
        const char *uri = lookupNamespace(node, prefix);
        if (uri && namespaceIs(uri, ns))
            return a;
    }
    return {};
}

QString ParsePart(const QByteArray &data, pugi::xml_document &doc, int maxDepth)
{
    // Kept as they stand: the declaration, comments, processing instructions and the blanks
    // between elements; attribute values are not normalised, so what is written back reads the
    // same. A DOCTYPE is kept as text: entities are never expanded.
    constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                                  pugi::parse_pi | pugi::parse_comments | pugi::parse_declaration |
                                  pugi::parse_doctype | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result r =
        doc.load_buffer(data.constData(), size_t(data.size()), kOptions, pugi::encoding_auto);
    if (!r)
        return QStringLiteral("ошибка XML (%1, позиция %2)")
            .arg(QString::fromUtf8(r.description()))
            .arg(r.offset);
    if (!doc.document_element())
        return QStringLiteral("в части нет XML");
    if (depthOf(doc, maxDepth) > maxDepth)
        return QStringLiteral("XML вложен глубже %1 уровней").arg(maxDepth);
    return {};
}

QByteArray WritePart(const pugi::xml_document &doc)
{
    // Written in UTF-8, so a declaration that names another encoding is corrected.
    for (pugi::xml_node n : doc.children())
        if (n.type() == pugi::node_declaration)
            if (pugi::xml_attribute enc = n.attribute("encoding"))
                enc.set_value("UTF-8");
    ByteWriter w;
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return w.out;
}

QString ResolveTarget(const QString &sourcePart, const QString &target)
{
    QString t = target;
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts;
    if (!t.startsWith(QLatin1Char('/'))) {
        parts = sourcePart.split(QLatin1Char('/'));
        parts.removeLast(); // the source's own name
    }
    for (const QString &c : t.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (c == QLatin1String("."))
            continue;
        if (c == QLatin1String("..")) {
            if (parts.isEmpty())
                return {};
            parts.removeLast();
            continue;
        }
        parts << c;
    }
    return parts.join(QLatin1Char('/'));
}

QString RelsPartOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

} // namespace platform::xlsx
