/*
 * Holds one list of target names and turns it into function declarations, so that a name is
 * written once and both kinds of program agree on it. The list takes a macro as its argument and
 * applies it to each name in turn. Here that macro makes prototypes; the replay runner passes
 * another that makes a table from name to function, and looks up its first command-line argument
 * there. The libFuzzer entry needs the prototypes alone, since the one function it calls is fixed
 * when compiling. The list must be defined before it is expanded, and the functions share no state
 * through this header.
 */
#pragma once

// Every reader of outside bytes has one fuzz target here. A target's entry
// function takes the bytes, drives the reader as the program would, and checks
// what it can besides the sanitizers; a broken check aborts with a message.
// The same functions are linked into the libFuzzer programs (built with
// -DZV_FUZZ=ON and clang) and into the plain replay runner every build makes.

#include <cstddef>
#include <cstdint>

// X is a macro of one argument. Nothing separates the entries, so X has to bring its own
// separator: the declarations end in a semicolon, the replay table's rows in a comma. Each name
// must be a plain identifier, because it is pasted into a function name and, in the replay runner,
// also turned into the text typed on the command line: ini becomes ZvFuzz_ini and "ini". A name
// added here needs its function defined as well, since the replay runner takes the address of each
// and would not link without it. Each line but the last ends in a backslash with nothing behind
// it.
#define ZV_FUZZ_TARGETS(X)                                                                                            \
    X(zip_buffer)                                                                                                      \
    X(zip_file)                                                                                                        \
    X(project_open)                                                                                                    \
    X(page_xml)                                                                                                        \
    X(index_xml)                                                                                                       \
    X(options)                                                                                                         \
    X(secured_settings)                                                                                                \
    X(ini)                                                                                                             \
    X(language_table)                                                                                                  \
    X(hex_cipher)                                                                                                      \
    X(canvas_page)                                                                                                     \
    X(canvas_paste)                                                                                                     \
    X(http_reply)                                                                                                      \
    X(old_options)                                                                                                     \
    X(global_colors)                                                                                                   \
    X(instances_state)                                                                                                 \
    X(service_form)                                                                                                    \
    X(backup_property)                                                                                                 \
    X(icon_library)                                                                                                    \
    X(icon_recent)                                                                                                     \
    X(photo_answer)                                                                                                    \
    X(import_picture)                                                                                                  \
    X(userlib_archive)                                                                                                 \
    X(userlib_store)                                                                                                   \
    X(old_library)                                                                                                     \
    X(userlib_reply)                                                                                                   \
    X(userlib_patch)                                                                                                   \
    X(user_profile)                                                                                                    \
    X(user_reply)                                                                                                      \
    X(snapshot_cache)                                                                                                  \
    X(sync_record)                                                                                                     \
    X(presync_reply)                                                                                                   \
    X(pull_patch)                                                                                                      \
    X(html_embed)                                                                                                      \
    X(preview_request)                                                                                                 \
    X(viewer_package)                                                                                                  \
    X(service_sync)                                                                                                    \
    X(team_records)                                                                                                    \
    X(cloud_replies)                                                                                                   \
    X(team_replies)                                                                                                    \
    X(service_team_check)                                                                                              \
    X(service_lib)                                                                                                     \
    X(team_merge)                                                                                                      \
    X(team_to_personal)                                                                                                \
    X(stored_png)

// For ini this gives "int ZvFuzz_ini(const uint8_t *data, size_t size);". The signature has to
// stay the same as the replay runner's TEntry pointer type, or its table no longer compiles. The
// prototypes lie in the global namespace, so a target's definition must stand outside the unnamed
// namespaces of its source file.
#define ZV_FUZZ_DECLARE(name) int ZvFuzz_##name(const uint8_t *data, size_t size);
// No semicolon follows, because each expansion ends in its own. The helper macro is looked up
// here, at the expansion, and not where the list is defined, so it can be dropped only after this
// line.
ZV_FUZZ_TARGETS(ZV_FUZZ_DECLARE)
#undef ZV_FUZZ_DECLARE
