#pragma once

#include <QString>

#include <optional>

// What an export is about to write, checked before it writes anything: a run that would lose the
// user's files or write over its own is refused whole, rather than stopped halfway.
namespace exporter {

// The template folder must hold the embedding script, since every page loads it; returns the
// message to show when it does not.
std::optional<QString> MissingResources(const QString &templateFolder);

} // namespace exporter
