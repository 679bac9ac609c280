#pragma once

#include "records/DirectoryLookup.h"

#include <QTest>

#include <optional>

// Runs one directory lookup to its answer, for tests that only need the answer.
inline DirectoryAnswer lookUpAgent(const QString& id, const QString& password, const QString& phone) {
    DirectoryLookup lookup;
    std::optional<DirectoryAnswer> answer;
    QObject::connect(&lookup, &DirectoryLookup::answered, [&answer](const DirectoryAnswer& a) { answer = a; });
    lookup.start(id, password, phone);
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 30000))
        return DirectoryAnswer{DirectoryAnswer::Failed, {}, QStringLiteral("<no answer>")};
    return *answer;
}
