// The local service's reading of a request: its query, and a body sent as an
// url-encoded or a multipart form. Driven in process, without a socket.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <ServiceCore.h>

#include <QUrlQuery>

using namespace zvfuzz;

namespace {

/** A form whose names and file names need no quoting, written as a client
 *  writes it; nullopt when a name would need more than that. */
bool WriteMultipart(const QList<TFormPart> &parts, const QByteArray &boundary, QByteArray *body)
{
    for (const TFormPart &p : parts) {
        for (const QString &n : {p.Name, p.FileName}) {
            const QByteArray u = n.toUtf8();
            if (u.contains('"') || u.contains(';') || u.contains('\r') || u.contains('\n') || u != u.trimmed() ||
                n != QString::fromUtf8(u))
                return false;
        }
        if (p.Data.contains("\r\n--" + boundary))
            return false;
        *body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + p.Name.toUtf8() + '"';
        if (p.IsFile())
            *body += "; filename=\"" + p.FileName.toUtf8() + '"';
        *body += "\r\n\r\n" + p.Data + "\r\n";
    }
    *body += "--" + boundary + "--\r\n";
    return true;
}

bool SameParts(const QList<TFormPart> &a, const QList<TFormPart> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].Name != b[i].Name || a[i].FileName != b[i].FileName || a[i].Data != b[i].Data)
            return false;
    return true;
}

} // namespace

int ZvFuzz_service_form(const uint8_t *data, size_t size)
{
    SetUp();
    // The first line is the query, the second the Content-Type header, the
    // rest the body; a first byte with bit 0 set asks for a multipart body
    // whatever the header says (its boundary then being the header line).
    if (size < 1)
        return 0;
    const QByteArray input = Bytes(data + 1, size - 1);
    const qsizetype q = input.indexOf('\n');
    const QByteArray query = q < 0 ? input : input.left(q);
    const QByteArray rest = q < 0 ? QByteArray() : input.mid(q + 1);
    const qsizetype t = rest.indexOf('\n');
    QByteArray type = t < 0 ? rest : rest.left(t);
    const QByteArray body = t < 0 ? QByteArray() : rest.mid(t + 1);
    if (data[0] & 1)
        type = "multipart/form-data; boundary=" + type;

    const TServiceInput input1 = ReadInputParts(QUrlQuery(QString::fromUtf8(query)), type, body);
    // A multipart field is a piece of the body as sent (an url-encoded one is
    // decoded text, which may grow where the body is not UTF-8).
    if (type.toLower().startsWith("multipart/form-data"))
        for (const TFormPart &p : input1.Form)
            Check(body.contains(p.Data), "a multipart field is part of the body");
    // What the handlers do with the parameters.
    input1.Value(QStringLiteral("size"));
    input1.HasField(QStringLiteral("file"));
    CheckRequestSignature(input1, true, QByteArrayLiteral("fuzz secret"));
    CheckRequestSignature(input1, false, QByteArrayLiteral("fuzz secret"));

    // A multipart form read, written again and read again is the same form.
    if (type.toLower().startsWith("multipart/form-data") && input1.FormValid && !input1.Form.isEmpty()) {
        const QByteArray boundary = "zv-fuzz-boundary";
        QByteArray again;
        if (WriteMultipart(input1.Form, boundary, &again)) {
            const TServiceInput input2 =
                ReadInputParts(QUrlQuery(), "multipart/form-data; boundary=" + boundary, again);
            Check(input2.FormValid && SameParts(input1.Form, input2.Form), "a multipart form round-trips");
        }
    }
    return 0;
}
