// A plain-text picture of a document's structure, read through Qt's own API, so tests can say
// "these two documents are the same" without trusting our writers.
#pragma once

#include "richtext/document.h"

#include <QString>

QString dumpStructure(const richtext::Document &doc);
