#pragma once
// The finders' table of cases, one group per kind: valid values, near
// misses, values at the edges of their text. Each text marks its expected
// finds with « and », so a case without marks must find nothing. Shared by
// the tests of the kinds and of the scan, which puts the valid ones into
// files, UTF-16 and gzip streams.

#include "find/find_kind.h"
#include "find/finder.h"

#include <map>
#include <memory>

#include <string>
#include <string_view>
#include <vector>

namespace quarrow::testing {

struct FindCase {
    FindKind kind;
    std::string_view marked;  // the text, finds between « and »
    std::string_view detail = {};  // of the first find, when it has one
};

struct Marked {
    std::string text;
    struct Span {
        std::size_t begin, end;
    };
    std::vector<Span> finds;
};

inline Marked unmark(std::string_view marked)
{
    constexpr std::string_view open = "\u00ab", close = "\u00bb";
    Marked m;
    for (std::size_t i = 0; i < marked.size();) {
        if (marked.substr(i, open.size()) == open) {
            m.finds.push_back({m.text.size(), 0});
            i += open.size();
        } else if (marked.substr(i, close.size()) == close) {
            m.finds.back().end = m.text.size();
            i += close.size();
        } else {
            m.text += marked[i++];
        }
    }
    return m;
}

// One finder per set of kinds and path, made once: compiling the triggers
// is the slow part of making one.
inline Finder& sharedFinder(KindSet kinds, FindPath path)
{
    static std::map<std::pair<std::uint32_t, FindPath>, std::unique_ptr<Finder>> finders;
    auto& finder = finders[{kinds.bits(), path}];
    if (!finder)
        finder = std::make_unique<Finder>(kinds, path);
    return *finder;
}

// clang-format off
inline const std::vector<FindCase> kFindCases = {
    // url
    {FindKind::Url, "see «https://example.com/path?q=1&r=2#top»."},
    {FindKind::Url, "«http://192.168.0.1:8080/admin»"},
    {FindKind::Url, "(«http://en.example.org/wiki/Foo_(bar)»)"},
    {FindKind::Url, "visit «www.example.co.uk/index.html», now"},
    {FindKind::Url, "«ftp://user:secret@ftp.example.net/file.txt»"},
    {FindKind::Url, "«file:///etc/passwd»"},
    {FindKind::Url, "«http://[2001:db8::1]/x»"},
    {FindKind::Url, "«HTTP://LOCALHOST/»"},
    {FindKind::Url, "http://example.notatld/"},
    {FindKind::Url, "www.example"},
    {FindKind::Url, "http:/example.com/"},
    {FindKind::Url, "https://exa_mple.com/"},
    {FindKind::Url, "http://example.com:port/ file:/// file:// (file:///)"},
    {FindKind::Url, "(«http://www.w3.org/1999/xhtml»)-600(html)-600(application/xhtml+xml)]TJ"},
    // email
    {FindKind::Email, "«john.doe+tag@example.org»"},
    {FindKind::Email, "mailto:«a_b@sub.example.co.uk»"},
    {FindKind::Email, "<«X@EXAMPLE.DE»>"},
    {FindKind::Email, "x@foo.notatld"},
    {FindKind::Email, "user@localhost"},
    {FindKind::Email, "john..doe@example.com"},
    {FindKind::Email, "memcpy@GLIBC_2.14"},
    {FindKind::Email, "%s@%s.com Jjlq@a.gI"},
    // domain
    {FindKind::Domain, "«example.com»"},
    {FindKind::Domain, "host «WWW.EXAMPLE.COM» up"},
    {FindKind::Domain, "*.«example.de»"},
    {FindKind::Domain, "module «go.opencensus.io»/trace"},
    {FindKind::Domain, "«www.example.app»"},
    {FindKind::Domain, "cookie .«google.com»;"},
    {FindKind::Domain, "user@«mail.example.app»"},
    {FindKind::Domain, "libc.so.6 setup.py java.io System.IO this.name config.h.in"},
    {FindKind::Domain, "org.gnome.Shell com.example.service .data.rel.ro type..eq.github.com"},
    {FindKind::Domain, "example.notatld co.uk foo_bar.example.com 1234.com report.pdf.zip"},
    {FindKind::Domain, "err.info mul.ar s.ua Uk.kr «gnu.org»"},
    // ipv4
    {FindKind::Ipv4, "«192.168.1.1»"},
    {FindKind::Ipv4, "ip=«10.0.0.255»:80, «8.8.8.8»."},
    {FindKind::Ipv4, "«0.0.0.0»"},
    {FindKind::Ipv4, "256.1.1.1 1.2.3.4.5 version 1.2.3.4 v1.2.3.4"},
    {FindKind::Ipv4, "01.2.3.4 1.2.3.4-beta 1.2.3 Build: 10.0.19041.1"},
    {FindKind::Ipv4, "2.5.29.14 1.3.6.1 0.2.11.2 «1.1.1.1»"},
    // ipv6
    {FindKind::Ipv6, "«::1»"},
    {FindKind::Ipv6, "«fe80::1ff:fe23:4567:890a»%eth0"},
    {FindKind::Ipv6, "«2001:db8::» and «::ffff:192.0.2.128»"},
    {FindKind::Ipv6, "«2001:0db8:85a3:0000:0000:8a2e:0370:7334»"},
    {FindKind::Ipv6, "[«2001:db8::1»]:443"},
    {FindKind::Ipv6, "std::vector :: 1:2:3:4:5:6:7 2001:db8::1::2 dead::beef 12:34:56 fe80::1ffff"},
    {FindKind::Ipv6, "::9 8b:: 1::2 «fe80::»"},
    // mac
    {FindKind::Mac, "«00:1a:2b:3c:4d:5e»"},
    {FindKind::Mac, "hw «00-1A-2B-3C-4D-5E»."},
    {FindKind::Mac, "00:1a:2b:3c:4d 00:1a-2b:3c:4d:5e 00:00:00:00:00:00 00:1A:2b:3c:4d:5e 00:1a:2b:3c:4d:5e:6f"},
    // path-windows
    {FindKind::PathWindows, R"(«C:\Windows\System32\drivers\etc\hosts»)"},
    {FindKind::PathWindows, R"(«C:\Program Files (x86)\App\app.exe» was not found)"},
    {FindKind::PathWindows, R"(share «\\server\share\folder»)"},
    {FindKind::PathWindows, R"(«D:/data/file.bin»)"},
    {FindKind::PathWindows, R"(«C:\\Users\\me\\x.txt»)"},
    {FindKind::PathWindows, R"(C:\ xC:\foo C:foo \\ \\server)"},
    {FindKind::PathWindows, R"(\\t\\r\\n \\..\\impl\\bbb \\x21-\\x7E] C:/+sUs Q:\H «C:\abc\def»`)"},
    // path-unix
    {FindKind::PathUnix, "«/usr/lib/x86_64-linux-gnu/libc.so.6»"},
    {FindKind::PathUnix, "PATH=«/usr/local/bin»:«/usr/bin»"},
    {FindKind::PathUnix, "open(«/proc/%d/maps»)"},
    {FindKind::PathUnix, "«/etc/ssl/certs/»."},
    {FindKind::PathUnix, "/etc a/b/c http://example.com/a/b /%s/%s /9j/4AAQSkZJRgABAQAAAQABAAD"},
    {FindKind::PathUnix, "/A/B/C/comma/d /D/wW /P1+/KA «/bin/sh»"},
    // registry
    {FindKind::Registry, R"(«HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion» key)"},
    {FindKind::Registry, R"(«HKLM\SYSTEM\CurrentControlSet»)"},
    {FindKind::Registry, R"(«HKCU:\Software\App»)"},
    {FindKind::Registry, R"(«\REGISTRY\MACHINE\SOFTWARE»)"},
    {FindKind::Registry, R"(«HKEY_CURRENT_USER»)"},
    {FindKind::Registry, R"(«HKCR\MIME\Database\Content Type\text/plain»)"},
    {FindKind::Registry, R"(HKLM XHKLM\Software HKEY_FOO\Bar)"},
    // guid
    {FindKind::Guid, "«{6B29FC40-CA47-1067-B31D-00DD010662DA}»"},
    {FindKind::Guid, "clsid «6b29fc40-ca47-1067-b31d-00dd010662da»"},
    {FindKind::Guid, "6B29FC4-CA47-1067-B31D-00DD010662DA 6B29FC40-CA47-1067-B31D-00DD010662DAA"},
    {FindKind::Guid, "6b29FC40-ca47-1067-b31d-00dd010662da"},
    // pem
    {FindKind::Pem,
     R"(key = "«-----BEGIN PUBLIC KEY-----\nMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEpNS8IrcDjveCtYq7WrF2XtC6xShx\nln6mMeI/hMlb+cUL9K/dg5s2yhvU9Jjo6uTTHSh5gz97WkbwepLxfE1E2A==\n-----END PUBLIC KEY-----»")",
     "PUBLIC KEY"},
    {FindKind::Pem,
     "«-----BEGIN PUBLIC KEY----- MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEpNS8IrcDjveCtYq7WrF2XtC6xShx "
     "ln6mMeI/hMlb+cUL9K/dg5s2yhvU9Jjo6uTTHSh5gz97WkbwepLxfE1E2A== -----END PUBLIC KEY-----»"},
    {FindKind::Pem, R"(-----BEGIN PUBLIC KEY-----\nSGVsbG8gd29ybGQgdGhpcyBpcyBub3QgYSBrZXk=\n-----END PUBLIC KEY-----)"},
    {FindKind::Pem,
     R"(-----BEGIN PUBLIC KEY-----\nMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEpNS8IrcDjveCtYq7WrF2XtC6xShx\nln6mMeI/hMlb+cUL9K/dg5s2yhvU9Jjo6uTTHSh5gz97WkbwepLxfE1E2A==\n-----END PRIVATE KEY-----)"},
    // jwt
    {FindKind::Jwt,
     "Bearer «eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkpvaG4gRG9lIiwiaWF0IjoxNTE2"
     "MjM5MDIyfQ.SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c»",
     "HS256"},
    {FindKind::Jwt, "t=«eyJhbGciOiJub25lIn0.eyJzdWIiOiIxIn0.»", "none"},
    {FindKind::Jwt, "eyJ0eXAiOiJKV1QifQ.eyJzdWIiOiIxIn0.c2ln eyJhbGciOiJub25lIn0.bm90IGpzb24.c2ln"},
    // base64
    {FindKind::Base64, "«aHR0cDovL2V4YW1wbGUubmV0L2hpZGRlbg==»", "text"},
    {FindKind::Base64, "data:image/png;base64,«iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJ»", "png"},
    {FindKind::Base64, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/ yMnKy8zNzs/Q0dLT1NXW19jZ2tvc3d7f4OHi4+Tl"},
    {FindKind::Base64, "aGVsbG8gd29ybGQ= id-aHR0cDovL2V4YW1wbGUubmV0L2hpZGRlbg=="},
    {FindKind::Base64, "666666666666666666666666666666666666666666666666"},
    // hex
    {FindKind::Hex, "md5 «d41d8cd98f00b204e9800998ecf8427e»", "md5-like"},
    {FindKind::Hex, "«da39a3ee5e6b4b0d3255bfef95601890afd80709»", "sha1-like"},
    {FindKind::Hex, "«E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855»", "sha256-like"},
    {FindKind::Hex, "0x«d41d8cd98f00b204e9800998ecf8427e»", "md5-like"},
    {FindKind::Hex, "0123456789abcdef0123456789abcdef D41d8cd98f00b204e9800998ecf8427e d41d8cd98f00b204e9800998ecf8427"},
    {FindKind::Hex, "gd41d8cd98f00b204e9800998ecf8427e 0xfb6916095ca1df60bb79ce92ce3ea74c37c5d359"},
    {FindKind::Hex, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"},
    // card
    {FindKind::Card, "card «4111 1111 1111 1111»", "visa"},
    {FindKind::Card, "«4012888888881881»", "visa"},
    {FindKind::Card, "«378282246310005» «3782 822463 10005»", "amex"},
    {FindKind::Card, "«5555-5555-5555-4444»", "mastercard"},
    {FindKind::Card, "«6011111111111117»", "discover"},
    {FindKind::Card, "4111 1111 1111 1112 1234567812345670 41111111111111111111 3.4111111111111111 1234 4111 1111 1111 1111"},
    // iban
    {FindKind::Iban, "«DE89 3704 0044 0532 0130 00»"},
    {FindKind::Iban, "IBAN: «GB82WEST12345698765432»."},
    {FindKind::Iban, "«NL91ABNA0417164300»"},
    {FindKind::Iban, "DE89 3704 0044 0532 0130 01 DE89370400440532013 XX89370400440532013000 XDE89370400440532013000"},
    // bitcoin
    {FindKind::Bitcoin, "«1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2»", "p2pkh"},
    {FindKind::Bitcoin, "«3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy»", "p2sh"},
    {FindKind::Bitcoin, "«bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4»", "p2wpkh"},
    {FindKind::Bitcoin, "«BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4»", "p2wpkh"},
    {FindKind::Bitcoin, "«bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj0»", "p2tr"},
    {FindKind::Bitcoin, "1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN3 bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5 "
                        "bc1qW508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4 x1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2"},
    // ethereum
    {FindKind::Ethereum, "«0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed»"},
    {FindKind::Ethereum, "to «0xfb6916095ca1df60bb79ce92ce3ea74c37c5d359»."},
    {FindKind::Ethereum, "0x5aaeb6053F3E94C9b9A09f33669435E7Ef1BeAed 0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAe "
                         "0x0000000000000000000000000000000000000000"},
};
// clang-format on

}  // namespace quarrow::testing
