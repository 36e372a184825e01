#pragma once

// What the handler families share of reading XML a client sent.

#include <pugixml.hpp>

#include <utility>
#include <vector>

/** True when no element lies deeper than AMaxDepth below ARoot. Walked with a list of its
 *  own, not by recursion: the check itself must not exhaust the stack. */
inline bool XmlNestedWithin(pugi::xml_node ARoot, int AMaxDepth)
{
    std::vector<std::pair<pugi::xml_node, int>> pending{{ARoot, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > AMaxDepth)
            return false;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                pending.emplace_back(c, depth + 1);
    }
    return true;
}
