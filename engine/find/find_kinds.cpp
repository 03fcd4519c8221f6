/*
 * Holds the one table of kind definitions and answers lookups by kind, by name and by
 * comma-separated list, plus the union of the kinds' sure bytes.
 */
#include "find/find_kinds.h"

#include <stdexcept>
#include <string>

namespace quarrow {

// Each kind's file defines its entry.
extern const KindDefinition kUrlKind, kEmailKind, kDomainKind, kIpv4Kind, kIpv6Kind, kMacKind, kPathWindowsKind,
    kPathUnixKind, kRegistryKind, kGuidKind, kPemKind, kJwtKind, kBase64Kind, kHexKind, kCardKind, kIbanKind,
    kBitcoinKind, kEthereumKind;

namespace {

// Must follow FindKind's order, as definitionOf indexes it by the enum's value; the assert below
// checks only the count.
const KindDefinition* const kDefinitions[] = {
    &kUrlKind,      &kEmailKind,    &kDomainKind, &kIpv4Kind,   &kIpv6Kind,   &kMacKind,
    &kPathWindowsKind, &kPathUnixKind, &kRegistryKind, &kGuidKind, &kPemKind, &kJwtKind,
    &kBase64Kind,   &kHexKind,      &kCardKind,   &kIbanKind,   &kBitcoinKind, &kEthereumKind,
};
static_assert(std::size(kDefinitions) == kFindKindCount);

}  // namespace

std::span<const KindDefinition* const> kindDefinitions()
{
    return kDefinitions;
}

const KindDefinition& definitionOf(FindKind kind)
{
    return *kDefinitions[static_cast<std::size_t>(kind)];
}

std::string_view kindName(FindKind kind)
{
    return definitionOf(kind).name;
}

// An exact, case-sensitive comparison against each of the 18 names in turn.
std::optional<FindKind> kindNamed(std::string_view name)
{
    for (const KindDefinition* definition : kDefinitions) {
        if (definition->name == name)
            return definition->kind;
    }
    return std::nullopt;
}

// "all" counts only as the whole list. An empty list, an empty name ("url,,email") or a trailing
// comma throws with an empty name.
KindSet kindsNamed(std::string_view list)
{
    if (list == "all")
        return KindSet::all();
    KindSet kinds;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        const std::string_view name = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        const auto kind = kindNamed(name);
        if (!kind)
            throw std::invalid_argument(std::string(name));
        kinds.add(*kind);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return kinds;
}

// Keeps each byte once, in order of first appearance: kinds with ":." and ".@" give ":.@". An
// empty set of kinds gives an empty string too.
std::string bytesInEveryFind(KindSet kinds)
{
    std::string bytes;
    for (const KindDefinition* definition : kindDefinitions()) {
        if (!kinds.has(definition->kind))
            continue;
        if (definition->bytesInEveryFind.empty())
            return {};
        for (char c : definition->bytesInEveryFind) {
            if (bytes.find(c) == std::string::npos)
                bytes += c;
        }
    }
    return bytes;
}

}  // namespace quarrow
