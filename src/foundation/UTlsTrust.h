#pragma once

#include <QList>
#include <QSslCertificate>

/**
 * Certificates trusted for HTTPS besides the platform's store: a development or
 * test service's own, and only those named by ZORVANE_TLS_CA (a PEM file, read
 * at first use) or set here. Peer verification itself is never turned off.
 * Main thread.
 */
QList<QSslCertificate> TrustedCertificates();
/** Replaces the list; kept connections are dropped, so the next request is verified anew. */
void SetTrustedCertificates(const QList<QSslCertificate> &Value);
/** What ZORVANE_TLS_CA names now (empty when unset or unreadable). */
QList<QSslCertificate> TrustedCertificatesFromEnvironment();
