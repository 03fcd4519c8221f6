#!/usr/bin/env python3
"""Writes a small real DOCX (WordprocessingML in a zip, deflated as Word does)
holding a memo with the things --find looks for, for bench/find_review.sh.

  bench/make_docx.py OUT.docx
"""
import sys
import zipfile

PARAGRAPHS = [
    "Quarterly infrastructure memo",
    "Contact the service desk at helpdesk@example-corp.com or visit https://intranet.example-corp.com/it/desk.",
    "The build server moved to 10.20.30.40 (IPv6 2001:db8:85a3::8a2e:370:7334); its MAC is 00:1a:2b:3c:4d:5e.",
    "Installers are kept on \\\\fileserver01\\software\\installers and copied to C:\\Program Files\\Example\\bin.",
    "Logs are written to /var/log/example/agent.log on the Linux hosts.",
    "The agent reads HKEY_LOCAL_MACHINE\\SOFTWARE\\Example\\Agent\\Settings at start.",
    "Component id {3F2504E0-4F89-11D3-9A0C-0305E82C3301}; release checksum "
    "9e107d9d372bb6826bd81d3542a419d6 (md5).",
    "Expense refunds go to IBAN GB82 WEST 1234 5698 7654 32; the test card 4111 1111 1111 1111 must not be used.",
    "Donations: bitcoin 1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2, ethereum 0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed.",
    "Version 2.4.1.7 of the agent ships with www.example.org documentation.",
]


def document():
    runs = "".join("<w:p><w:r><w:t xml:space=\"preserve\">%s</w:t></w:r></w:p>" %
                   p.replace("&", "&amp;").replace("<", "&lt;") for p in PARAGRAPHS)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
            '<w:body>%s</w:body></w:document>' % runs)


CONTENT_TYPES = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '<Default Extension="xml" ContentType="application/xml"/>'
                 '<Override PartName="/word/document.xml" ContentType="application/'
                 'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'officeDocument" Target="word/document.xml"/></Relationships>')

with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", CONTENT_TYPES)
    z.writestr("_rels/.rels", RELS)
    z.writestr("word/document.xml", document())
