/*
 * Holds one process-wide pointer to the contact source, null until one is installed, without any
 * locking.
 */
#include "UUserLibRecentContacts.h"

namespace {
IUserLibRecentContacts *GContacts = nullptr;
}

IUserLibRecentContacts *SetUserLibRecentContacts(IUserLibRecentContacts *AContacts)
{
    IUserLibRecentContacts *previous = GContacts;
    GContacts = AContacts;
    return previous;
}

IUserLibRecentContacts *UserLibRecentContacts()
{
    return GContacts;
}
