; Lumadex settings of the demo BBS, with the gallery's search
WELCOME WELCOME
HELPFILENAME GALLHELP
CLOSINGSTRING Thanks for looking around the demo gallery!

AREATABLE
 1 ART\COLOR
 2 ART\MOTION
 3 ART\ASCII
 4 ART\PACKED
ENDAREATABLE

DESCTABLE
1 Colour pictures: bars, a valley and plasma studies
2 Moving pictures and ANSI music
3 ASCII art
4 Archives of our pictures: ZIP, LZH and ARJ
ENDDESCTABLE

; Archives are unpacked below WORK (inside this folder; each node in its own
; WORK\NODEn) by the real Linux unpackers: %1 is the archive, %2 the node's
; work folder. 7z archives open with 7z (Debian's p7zip-full), RAR and
; others with unar:
;   UNPACKER 7Z 7z x -y -bd -o%2 %1 > NUL
;   USEUNPACKER 7Z .7Z
;   UNPACKER UNAR unar -q -f -D -o %2 %1
;   USEUNPACKER UNAR .RAR .ZOO .TAR .TGZ .GZ
; ARC and PAK go to arc (Debian's arc), which writes into the folder in front
; of its *.*; unar is no choice for them (its ARC decoder crashes).
; One archive may unpack to at most ARCHIVEMAXSIZE megabytes (default 64)
; and ARCHIVEMAXFILES files and folders (default 2000), and its unpacker may
; run at most ARCHIVEMAXTIME seconds (default 60).
ARCHIVEDIR WORK
ARCHIVEMAXSIZE 64
ARCHIVEMAXFILES 2000
ARCHIVEMAXTIME 60
UNPACKER ZIP unzip -qqo %1 -d %2
UNPACKER LZH lhasa xqfw=%2 %1
UNPACKER ARJ arj x -y -i %1 %2 > NUL
UNPACKER ARC arc xo %1 %2\*.* > NUL
USEUNPACKER ZIP .ZIP
USEUNPACKER LZH .LZH
USEUNPACKER ARJ .ARJ
USEUNPACKER ARC .ARC .PAK

; The gallery's help for callers who come looking for something (./demo.sh
; starts the demo with this file; Lumadex.ctl is the same without it):
; a picture its listing leaves undescribed shows its SAUCE record's title,
; artist and group, and an archive's FILE_ID.DIZ stands above its contents;
; F at the area menu searches every area, its index kept in WORK\FIND;
; the browser's help (GALLHELP) names the F key.
ARTDESCRIPTIONS ON
FIND ON
FINDINDEX WORK\FIND

; end of the demo settings
