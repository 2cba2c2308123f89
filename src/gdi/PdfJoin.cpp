/*
 * Joins PDF parts whose pages were dealt out in turn into one PDF, copying their objects under new
 * numbers. JoinPdfParts reads the tables and page lists with ReadPart, pairs images repeated
 * between parts with the help of FindPictures, numbers the objects to keep, then copies them with
 * their references rewritten by Renumber. A new page tree, cross-reference table and trailer end
 * the output. Numbering has to be complete before the first object is copied, as an object may
 * refer to a later one. The parsing expects a narrow form of PDF: one plain table that starts at
 * object 0, and references of generation 0.
 */
#include "gdi/PdfJoin.h"

#include "gdi/OutputFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>
#include <cstdint>

namespace {

// One part as its cross-reference table and trailer give it.
struct CPart {
    // Borrowed from the caller and read again while objects are copied, so it has to stay open
    // until the join returns.
    QIODevice* pDevice = nullptr;
    // Byte offset of the table, which is also where the last object's span ends.
    qint64 nXref = 0;
    QList<qint64> offsets; // by object number; -1 for a free entry
    int nRoot = 0;
    int nInfo = 0;
    // The object number of the page tree, not a count; the number of pages is kids.size().
    int nPages = 0;
    QList<int> kids;
    // Objects in file order: number, start, end.
    struct CSpan {
        int nObject;
        qint64 nStart;
        qint64 nEnd;
    };
    QList<CSpan> spans;
    QList<int> newNumbers; // by old number; 0 for an object that is not carried over
    // Objects whose number is another part's: a picture that part already holds, and its length.
    QSet<int> shared;
};

// A picture of a part, known by its dictionary without references and its data.
struct CPicture {
    int nPart;
    int nObject;
    // Equal keys are not enough for a match: the numbers of referred objects are left out of the
    // key, so refs must be compared too.
    QByteArray key;
    QList<int> refs; // the objects it refers to, its length's excepted, in order
    int nLength;
};

// A short read counts as a failure, so after true the buffer holds exactly nSize bytes.
bool ReadAt(QIODevice* pDevice, qint64 nOffset, qint64 nSize, QByteArray* pBytes) {
    if (nOffset < 0 || nSize < 0 || !pDevice->seek(nOffset))
        return false;
    *pBytes = pDevice->read(nSize);
    return pBytes->size() == nSize;
}

// The object number of "/Key N 0 R" in a dictionary, or 0.
int RefAfter(const QByteArray& dict, const QByteArray& key) {
    const qsizetype nKey = dict.indexOf(key);
    if (nKey < 0)
        return 0;
    // "/Root 12 0 R" gives the words 12, 0 and R, hence 12. The third word is tested by its start
    // because the next token may touch it, as in "R>>". A direct value such as "/Length 512
    // /Filter" fails the test of the second word and gives 0.
    const QList<QByteArray> words = dict.mid(nKey + key.size(), 40).simplified().split(' ');
    if (words.size() < 3 || words[1] != "0" || !words[2].startsWith('R'))
        return 0;
    return words[0].toInt();
}

QByteArray DictOf(const QByteArray& object) {
    // An object without a stream comes back whole. With a stream, the size of the result is also
    // the offset of the "stream" keyword, which FindPictures relies on.
    const qsizetype nStream = object.indexOf("stream\n");
    return nStream < 0 ? object : object.left(nStream);
}

bool ReadObject(const CPart& part, int nObject, QByteArray* pBytes) {
    // A free or unknown number has no span and gives false. That is how a missing /Root is caught:
    // RefAfter returns 0, the free entry at the head of a table.
    for (const CPart::CSpan& span : part.spans) {
        if (span.nObject == nObject)
            return ReadAt(part.pDevice, span.nStart, span.nEnd - span.nStart, pBytes);
    }
    return false;
}

bool ReadPart(QIODevice* pDevice, CPart* pPart, QString* pError) {
    pPart->pDevice = pDevice;
    const qint64 nSize = pDevice->size();
    QByteArray end;
    // The keyword, the offset and the end mark are expected in the last 64 bytes, or in the whole
    // file if it is shorter.
    const qint64 nEndSize = std::min<qint64>(nSize, 64);
    if (!ReadAt(pDevice, nSize - nEndSize, nEndSize, &end)) {
        *pError = QStringLiteral("cannot read a part of the PDF");
        return false;
    }
    const qsizetype nStartXref = end.lastIndexOf("startxref");
    if (nStartXref < 0) {
        *pError = QStringLiteral("a part of the PDF has no cross-reference table");
        return false;
    }
    // Skips the 9 letters of "startxref" and takes the first word after it. Text that is not a
    // number becomes 0, which the range test below refuses.
    pPart->nXref = end.mid(nStartXref + 9).simplified().split(' ').value(0).toLongLong();
    QByteArray table;
    if (pPart->nXref <= 0 || pPart->nXref >= nSize ||
        !ReadAt(pDevice, pPart->nXref, nSize - pPart->nXref, &table) || !table.startsWith("xref")) {
        *pError = QStringLiteral("a part of the PDF has no cross-reference table");
        return false;
    }
    const qsizetype nTrailer = table.indexOf("trailer");
    const QList<QByteArray> lines = table.left(nTrailer < 0 ? 0 : nTrailer).split('\n');
    const QList<QByteArray> section = lines.value(1).simplified().split(' ');
    const int nObjects = section.size() == 2 && section[0] == "0" ? section[1].toInt() : 0;
    if (nObjects <= 0 || lines.size() < 2 + nObjects) {
        *pError = QStringLiteral("a part of the PDF has a cross-reference table of another kind");
        return false;
    }
    pPart->offsets.fill(-1, nObjects);
    for (int i = 0; i < nObjects; ++i) {
        const QByteArray& line = lines[2 + i];
        // In "0000001234 00000 n" the offset fills characters 0 to 9 and the type is character 17.
        // A free or short line keeps the -1.
        if (line.size() >= 18 && line.at(17) == 'n')
            pPart->offsets[i] = line.left(10).toLongLong();
        if (pPart->offsets[i] >= pPart->nXref) {
            *pError = QStringLiteral("a part of the PDF has an object past its table");
            return false;
        }
        if (pPart->offsets[i] >= 0)
            pPart->spans.append({i, pPart->offsets[i], 0});
    }
    // The table holds no lengths, so an object is taken to run up to the next one in the file.
    // Starts of 15, 200 and 90 with the table at 400 give the spans 15-90, 90-200 and 200-400.
    std::sort(pPart->spans.begin(), pPart->spans.end(),
              [](const CPart::CSpan& a, const CPart::CSpan& b) { return a.nStart < b.nStart; });
    for (qsizetype i = 0; i < pPart->spans.size(); ++i)
        pPart->spans[i].nEnd =
            i + 1 < pPart->spans.size() ? pPart->spans[i + 1].nStart : pPart->nXref;
    // nTrailer is not negative here: without a trailer, lines held no section and nObjects was
    // refused as 0.
    const QByteArray trailer = table.mid(nTrailer);
    pPart->nRoot = RefAfter(trailer, "/Root");
    pPart->nInfo = RefAfter(trailer, "/Info");
    QByteArray catalog;
    QByteArray pages;
    // The order of the two reads matters: nPages is assigned inside the second, which runs only
    // once the catalog has been read.
    if (!ReadObject(*pPart, pPart->nRoot, &catalog) ||
        !ReadObject(*pPart, pPart->nPages = RefAfter(DictOf(catalog), "/Pages"), &pages)) {
        *pError = QStringLiteral("a part of the PDF has no page tree");
        return false;
    }
    const QByteArray dict = DictOf(pages);
    const qsizetype nKids = dict.indexOf("/Kids");
    const qsizetype nOpen = dict.indexOf('[', nKids);
    const qsizetype nClose = dict.indexOf(']', nOpen);
    if (nKids < 0 || nOpen < 0 || nClose < 0) {
        *pError = QStringLiteral("a part of the PDF has no page tree");
        return false;
    }
    const QList<QByteArray> words = dict.mid(nOpen + 1, nClose - nOpen - 1).simplified().split(' ');
    // Takes the words in threes, so "4 0 R 9 0 R" gives the kids 4 and 9. The range test keeps
    // nKid a valid index into offsets, and later into newNumbers.
    for (qsizetype i = 0; i + 2 < words.size(); i += 3) {
        const int nKid = words[i].toInt();
        if (words[i + 1] != "0" || words[i + 2] != "R" || nKid <= 0 || nKid >= nObjects ||
            pPart->offsets[nKid] < 0) {
            *pError = QStringLiteral("a part of the PDF has a page tree of another kind");
            return false;
        }
        pPart->kids.append(nKid);
    }
    return true;
}

// The characters that end a token in PDF, white space included. RefsIn uses them to find whole
// numbers, so the 12 in "/F12" is not read as one.
bool IsDelimiter(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0' || c == '/' ||
           c == '[' || c == ']' || c == '<' || c == '>' || c == '(' || c == ')' || c == '{' ||
           c == '}' || c == '%';
}

// A subset tag of six capitals, made another for each part after the first: the same glyphs
// may be a different subset in another part.
void Retag(char* pTag, int nPart) {
    // An FNV-1a hash of the six letters and then the part number. It depends on nothing else, so a
    // tag that occurs in several objects of a part, such as a font and its descriptor, changes to
    // the same new tag in each.
    std::uint32_t nHash = 2166136261u;
    for (int i = 0; i < 6; ++i)
        nHash = (nHash ^ std::uint8_t(pTag[i])) * 16777619u;
    nHash = (nHash ^ std::uint32_t(nPart)) * 16777619u;
    for (int i = 0; i < 6; ++i) {
        pTag[i] = char('A' + nHash % 26);
        nHash /= 26;
        // A small hash runs out early: 30 gives E, then B, and is then 0. Without a new value the
        // remaining letters would all be A.
        if (nHash == 0)
            nHash = 2166136261u + std::uint32_t(i);
    }
}

// "N 0 R" in a dictionary, in order, with where each starts and ends.
struct CRef {
    int nObject;
    // Both offsets frame the number N alone, so that a caller can replace it and leave " 0 R" as
    // it stands.
    qsizetype nStart;
    qsizetype nEnd;
};
QList<CRef> RefsIn(const QByteArray& dict) {
    QList<CRef> refs;
    // The last two integers seen, for "N 0 R".
    qsizetype nNum[2] = {-1, -1};
    qsizetype nNumEnd[2] = {-1, -1};
    // Called at whatever breaks a run of integers, so that numbers on either side of another token
    // are not joined into a reference.
    auto forget = [&] { nNum[0] = nNum[1] = -1; };
    const qsizetype nSize = dict.size();
    for (qsizetype i = 0; i < nSize;) {
        const char c = dict.at(i);
        if (c == '(') {
            // A literal string, with nested brackets and escapes.
            for (int nDepth = 0; i < nSize; ++i) {
                const char s = dict.at(i);
                // The character after a backslash is skipped, so an escaped bracket does not
                // change the depth. Text such as "(see 4 0 R)" yields no reference.
                if (s == '\\') {
                    ++i;
                } else if (s == '(') {
                    ++nDepth;
                } else if (s == ')' && --nDepth == 0) {
                    ++i;
                    break;
                }
            }
            forget();
        } else if (c >= '0' && c <= '9' && (i == 0 || IsDelimiter(dict.at(i - 1)))) {
            qsizetype j = i;
            while (j < nSize && dict.at(j) >= '0' && dict.at(j) <= '9')
                ++j;
            if (j < nSize && !IsDelimiter(dict.at(j))) {
                // Part of a real number: not an object number.
                while (j < nSize && !IsDelimiter(dict.at(j)))
                    ++j;
                forget();
            } else {
                // The two newest integers slide along. In "[12 0 R]" the 12 is stored first, moves
                // to slot 0 when the 0 arrives, and is the object number once R follows.
                nNum[0] = nNum[1];
                nNumEnd[0] = nNumEnd[1];
                nNum[1] = i;
                nNumEnd[1] = j;
            }
            i = j;
        } else if (c == 'R' && nNum[0] >= 0 && (i + 1 == nSize || IsDelimiter(dict.at(i + 1))) &&
                   nNumEnd[1] - nNum[1] == 1 && dict.at(nNum[1]) == '0') {
            refs.append({dict.mid(nNum[0], nNumEnd[0] - nNum[0]).toInt(), nNum[0], nNumEnd[0]});
            forget();
            ++i;
        } else {
            // White space may stand between the words of a reference; other characters end the
            // run, so "12 /X 0 R" gives nothing.
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                forget();
            ++i;
        }
    }
    return refs;
}

// The dictionary part of an object with its references renumbered and, for parts after the
// first, its subset tags ("/ABCDEF+") made that part's own. False for a reference to an object
// that is not carried over.
bool Renumber(const QByteArray& dict, const CPart& part, int nPart, QByteArray* pOut) {
    QByteArray out;
    out.reserve(dict.size() + 16);
    qsizetype nFrom = 0;
    for (const CRef& ref : RefsIn(dict)) {
        // The bounds test covers numbers beyond the part's table. A 0 in newNumbers marks an
        // object left out, such as the catalog of a later part, and a reference to one fails the
        // join.
        const int nNew = ref.nObject > 0 && ref.nObject < part.newNumbers.size()
                             ? part.newNumbers[ref.nObject]
                             : 0;
        if (nNew <= 0)
            return false;
        // Copies the bytes between references unchanged. In a page whose tree was object 2,
        // "/Parent 2 0 R" becomes "/Parent 3 0 R".
        out += dict.mid(nFrom, ref.nStart - nFrom) + QByteArray::number(nNew);
        nFrom = ref.nEnd;
    }
    out += dict.mid(nFrom);
    if (nPart > 0) {
        for (qsizetype i = out.indexOf('+'); i >= 0; i = out.indexOf('+', i + 1)) {
            // In "/ABCDEF+Name" the plus is at 7, the slash at 0 and the tag at 1 to 6. Retag
            // overwrites the six letters in place, so the length and the search position stay
            // right.
            if (i >= 7 && out.at(i - 7) == '/' &&
                std::all_of(out.constData() + i - 6, out.constData() + i,
                            [](char t) { return t >= 'A' && t <= 'Z'; }))
                Retag(out.data() + i - 6, nPart);
        }
    }
    *pOut = std::move(out);
    return true;
}

// The part's pictures: image objects, by their dictionary with the references taken out and a
// digest of their data.
bool FindPictures(const CPart& part, int nPart, QList<CPicture>* pPictures) {
    for (const CPart::CSpan& span : part.spans) {
        QByteArray object;
        // The first 1024 bytes are enough to sort out other objects without loading their streams.
        // An image whose stream keyword lies beyond them is not compared and is copied like the
        // rest.
        if (!ReadAt(part.pDevice, span.nStart, std::min<qint64>(span.nEnd - span.nStart, 1024),
                    &object))
            return false;
        const QByteArray head = DictOf(object);
        if (!head.contains("/Subtype /Image") || head.size() == object.size())
            continue;
        if (!ReadAt(part.pDevice, span.nStart, span.nEnd - span.nStart, &object))
            return false;
        const QByteArray dict = DictOf(object);
        CPicture picture{nPart, span.nObject, {}, {}, RefAfter(dict, "/Length")};
        QByteArray bare;
        qsizetype nFrom = 0;
        for (const CRef& ref : RefsIn(dict)) {
            // Parts number the same mask differently, so the number leaves the key and goes to
            // refs: "/SMask 8 0 R" is hashed as "/SMask R 0 R".
            bare += dict.mid(nFrom, ref.nStart - nFrom) + "R";
            nFrom = ref.nEnd;
            // The length object is the part's own and would never match another's; the digest of
            // the data already covers the length.
            if (ref.nObject != picture.nLength)
                picture.refs.append(ref.nObject);
        }
        bare += dict.mid(nFrom);
        // The object's own number starts the dictionary.
        bare = bare.mid(bare.indexOf(" obj"));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(bare);
        hash.addData(QByteArrayView(object).sliced(dict.size()));
        picture.key = hash.result();
        pPictures->append(picture);
    }
    return true;
}

} // namespace

bool JoinPdfParts(const std::vector<QIODevice*>& devices, QIODevice* pOut, QString* pError) {
    std::vector<CPart> parts;
    for (QIODevice* pDevice : devices) {
        // The first missing or empty device ends the list of parts; the loop after this one makes
        // sure that nothing but empty ones follow.
        if (!pDevice || pDevice->size() == 0)
            break;
        CPart part;
        if (!ReadPart(pDevice, &part, pError))
            return false;
        parts.push_back(std::move(part));
    }
    for (size_t i = parts.size(); i < devices.size(); ++i) {
        if (devices[i] && devices[i]->size() != 0) {
            *pError = QStringLiteral("a part of the PDF follows one without pages");
            return false;
        }
    }
    if (parts.empty()) {
        *pError = QStringLiteral("no part of the PDF has pages");
        return false;
    }
    // Dealt out in turn: each part has as many pages as the first or one fewer, those with
    // fewer come last, and a part is empty only when the first has one page.
    const qsizetype nFirstKids = parts[0].kids.size();
    bool bEven = parts.size() == devices.size() || nFirstKids == 1;
    qsizetype nPages = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Seven pages over three parts must come as 3, 2, 2; the counts 2, 3, 2 are refused
        // because they rise. Two pages over four devices give 1, 1 and two empty parts, which
        // passes as the first has one page.
        const qsizetype nKids = parts[i].kids.size();
        bEven = bEven && nKids >= 1 && nKids >= nFirstKids - 1 &&
                (i == 0 || nKids <= parts[i - 1].kids.size());
        nPages += nKids;
    }
    if (!bEven) {
        *pError = QStringLiteral("the parts of the PDF do not deal out their pages in turn");
        return false;
    }

    // A picture drawn in several parts is kept once, in the first; the others refer to it.
    QList<CPicture> pictures;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!FindPictures(parts[i], int(i), &pictures)) {
            *pError = QStringLiteral("cannot read a part of the PDF");
            return false;
        }
    }
    using CKey = QPair<int, int>; // part, object
    QHash<CKey, CKey> same;
    // Gives the picture kept in place of this object, or the object itself when none replaces it.
    auto canonical = [&](int nPart, int nObject) {
        return same.value({nPart, nObject}, {nPart, nObject});
    };
    // Twice: a picture is the same as another only when its mask is too.
    for (int nRound = 0; nRound < 2; ++nRound) {
        // In the first round a picture that precedes its mask in the file finds the masks not yet
        // paired and is kept. The second round starts with an empty list but with the pairs in
        // same, so such pictures can now match.
        QHash<QByteArray, QList<qsizetype>> kept;
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            const CPicture& picture = pictures[i];
            if (same.contains({picture.nPart, picture.nObject}))
                continue;
            bool bSame = false;
            for (const qsizetype j : kept.value(picture.key)) {
                const CPicture& other = pictures[j];
                if (other.nPart == picture.nPart || other.refs.size() != picture.refs.size())
                    continue;
                bSame = true;
                for (qsizetype k = 0; k < picture.refs.size(); ++k)
                    bSame = bSame && canonical(other.nPart, other.refs[k]) ==
                                         canonical(picture.nPart, picture.refs[k]);
                if (bSame) {
                    same.insert({picture.nPart, picture.nObject}, {other.nPart, other.nObject});
                    break;
                }
            }
            // Pictures are listed part by part and compared with those kept before them, so a
            // match lies in an earlier part. The numbering below needs that.
            if (!bSame)
                kept[picture.key].append(i);
        }
    }
    for (const CPicture& picture : pictures) {
        if (same.contains({picture.nPart, picture.nObject})) {
            parts[size_t(picture.nPart)].shared.insert(picture.nObject);
            parts[size_t(picture.nPart)].shared.insert(picture.nLength);
        }
    }

    // 1 is the document information, 2 the catalog, 3 the page tree; the rest follow in order.
    int nNext = 4;
    for (size_t i = 0; i < parts.size(); ++i) {
        CPart& part = parts[i];
        // The page trees of all parts become object 3, so that every page's parent is the new
        // tree. For two parts of 10 objects with a catalog, information and tree each, the first
        // takes 4 to 10. If the second shares one picture and its length, it takes 11 to 15 and
        // nNext ends at 16.
        part.newNumbers.fill(0, part.offsets.size());
        for (const CPart::CSpan& span : part.spans) {
            const int n = span.nObject;
            if (part.shared.contains(n)) {
                // The first part's number; a picture's length goes with the picture.
                const CKey kept = canonical(int(i), n);
                if (kept.first != int(i))
                    part.newNumbers[n] = parts[size_t(kept.first)].newNumbers[kept.second];
            } else if (n == part.nPages)
                part.newNumbers[n] = 3;
            else if (n == part.nRoot)
                part.newNumbers[n] = i == 0 ? 2 : 0;
            else if (n == part.nInfo)
                part.newNumbers[n] = i == 0 ? 1 : 0;
            else
                part.newNumbers[n] = nNext++;
        }
    }

    QList<qint64> offsets(nNext, -1);
    qint64 nWritten = 0;
    // Counts the bytes itself, and the table's offsets come from that count, so the joined PDF has
    // to begin at the start of pOut.
    auto write = [&](const QByteArray& bytes) {
        if (!WriteAll(pOut, bytes.constData(), bytes.size()))
            return false;
        nWritten += bytes.size();
        return true;
    };
    auto failWrite = [&] {
        *pError = pOut->errorString();
        return false;
    };
    QByteArray header;
    // What precedes the first part's first object is copied as the header, so the joined file
    // states that part's PDF version. Nothing has been written to pOut before this.
    const qint64 nFirst = parts[0].spans.isEmpty() ? 0 : parts[0].spans[0].nStart;
    if (!ReadAt(parts[0].pDevice, 0, nFirst, &header) || !header.startsWith("%PDF-")) {
        *pError = QStringLiteral("a part of the PDF has no header");
        return false;
    }
    if (!write(header))
        return failWrite();
    for (size_t i = 0; i < parts.size(); ++i) {
        const CPart& part = parts[i];
        for (const CPart::CSpan& span : part.spans) {
            const int nNew = part.newNumbers[span.nObject];
            // A shared picture has a number, that of its kept copy, so the test for 0 does not
            // catch it. The trees numbered 3 are replaced by the one built below.
            if (nNew == 0 || nNew == 3 || part.shared.contains(span.nObject))
                continue;
            QByteArray object;
            if (!ReadAt(part.pDevice, span.nStart, span.nEnd - span.nStart, &object)) {
                *pError = QStringLiteral("cannot read a part of the PDF");
                return false;
            }
            // Confirms that the table's offset leads to this very object; its old number is then
            // cut off so that the new one can take its place.
            const QByteArray head = QByteArray::number(span.nObject) + " 0 obj";
            if (!object.startsWith(head)) {
                *pError = QStringLiteral("a part of the PDF has an object out of place");
                return false;
            }
            // Only the dictionary is rewritten. Stream bytes are copied as they are, for data that
            // happens to look like a reference must not change.
            const qsizetype nStream = object.indexOf("stream\n");
            const qsizetype nDictEnd = nStream < 0 ? object.size() : nStream;
            QByteArray dict;
            if (!Renumber(object.mid(head.size(), nDictEnd - head.size()), part, int(i), &dict)) {
                *pError = QStringLiteral("a part of the PDF refers to an object it does not have");
                return false;
            }
            offsets[nNew] = nWritten;
            if (!write(QByteArray::number(nNew) + " 0 obj" + dict) ||
                (nStream >= 0 && !write(object.mid(nStream))))
                return failWrite();
        }
    }
    QByteArray tree = "3 0 obj\n<<\n/Type /Pages\n/Kids \n[\n";
    for (qsizetype nPage = 0; nPage < nPages; ++nPage) {
        // Undoes the dealing: with 3 parts, page 7 counted from 0 is kid 2 of part 1. The check of
        // the page counts keeps both indexes in range.
        const CPart& part = parts[size_t(nPage) % parts.size()];
        tree += QByteArray::number(part.newNumbers[part.kids[nPage / qsizetype(parts.size())]]) +
                " 0 R\n";
    }
    tree += "]\n/Count " + QByteArray::number(nPages) +
            "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\nendobj\n";
    offsets[3] = nWritten;
    if (!write(tree))
        return failWrite();
    // Taken before the table is written, since startxref must give the table's first byte.
    const qint64 nXref = nWritten;
    QByteArray table = "xref\n0 " + QByteArray::number(nNext) + " \n0000000000 65535 f \n";
    for (int i = 1; i < nNext; ++i) {
        // A number with no object behind it, such as 1 when the first part has no information, is
        // listed as free. Each entry is 20 bytes long, as the format requires.
        if (offsets[i] < 0)
            table += "0000000000 65535 f \n";
        else
            table += QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    }
    table += "trailer\n<<\n/Size " + QByteArray::number(nNext) + " \n";
    if (offsets[1] >= 0)
        table += "/Info 1 0 R\n";
    table += "/Root 2 0 R\n>>\nstartxref\n" + QByteArray::number(nXref) + " \n%%EOF\n";
    if (!write(table))
        return failWrite();
    return true;
}
