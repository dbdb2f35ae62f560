// A plain-text picture of a document's structure, read through Qt's own API, so tests can say
// "these two documents are the same" without trusting our writers.
#pragma once

#include "richtext/document.h"

#include <QString>

QString dumpStructure(const richtext::Document &doc);

// The first line where two dumps differ, with its neighbours; empty when equal. Keeps test
// failures short.
std::string dumpDifference(const QString &expected, const QString &actual);
