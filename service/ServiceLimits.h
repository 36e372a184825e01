#pragma once

// Every depth, size and count limit the service applies, in one place.

#include <QtGlobal>

/** Far deeper than any real page tree or library index; deeper documents are refused
 *  before anything walks them. */
constexpr int MaxXmlDepth = 200;

/** Bodies, refused before they are read: the small forms of every family, and what a
 *  form carries around its files. */
constexpr qsizetype MaxFormBytes = 64 * 1024;
constexpr qsizetype FormSlack = 64 * 1024;
/** Bodies of the test fixtures (only with --fixtures): a download test uploads a lot. */
constexpr qsizetype MaxFixtureBodyBytes = 256LL * 1024 * 1024;

/** Identifiers a request names (projects, libraries, components, pages), e-mail
 *  addresses, session tokens, personal project titles and team project titles. */
constexpr int MaxIdLength = 64;
constexpr int MaxEmailLength = 254;
constexpr int MaxTokenLength = 256;
constexpr int MaxTitleLength = 255;
constexpr int MaxTeamTitleLength = 200;

/** Accounts: passwords, in characters. */
constexpr int MinPasswordLength = 6;
constexpr int MaxPasswordLength = 128;
/** The share password of a published prototype (personal and team), in characters. */
constexpr int MaxSharePasswordLength = 50;

/** User libraries: archives and patches (what a person keeps in a library, with room to
 *  spare), and the client's own import limits, a little stricter on what unpacks. */
constexpr qsizetype MaxLibUploadBytes = 64LL * 1024 * 1024;
constexpr int MaxArchiveEntries = 20000;
constexpr qint64 MaxArchiveExpanded = 256LL * 1024 * 1024;
constexpr int MaxEntryNameLength = 255;
/** Components a "/test/seed/publiclib" library is made with. */
constexpr int MaxSeedComponents = 1000;

/** The personal cloud: index and patch uploads, pictures of "/upload/image", how many
 *  versions a pre-sync compares with and the revision list shows, an entry name of an
 *  index and the comment kept with a version, in characters. */
constexpr qsizetype MaxSyncUploadBytes = 256LL * 1024 * 1024;
constexpr qsizetype MaxImageBytes = 2 * 1024 * 1024;
constexpr int ComparedVersions = 50;
constexpr int MaxSyncEntryNameLength = 1024;
constexpr int MaxCommentLength = 1000;

/** Team projects: the sync's uploads, what a stored container may expand to, page IDs
 *  in one lock request, listed revisions and contacts, review notices. */
constexpr qsizetype MaxTeamIndexBytes = 16LL * 1024 * 1024;
constexpr qsizetype MaxTeamChangeListBytes = 1024 * 1024;
constexpr qsizetype MaxTeamProjectBytes = 256LL * 1024 * 1024;
constexpr qint64 MaxTeamExpandedBytes = 512LL * 1024 * 1024;
constexpr int MaxPageIdsPerRequest = 20000;
constexpr int MaxListedRevisions = 200;
constexpr int MaxListedContacts = 200;
constexpr int MaxReviewAddresses = 100;
constexpr qsizetype MaxReviewContentBytes = 10 * 1024;

/** The photo search's page, and for the fixtures the photos seeded per search text and
 *  the side of a drawn picture. */
constexpr int MaxPhotosPerPage = 500;
constexpr int MaxSeedPhotos = 200;
constexpr int MaxDrawnSide = 4000;
