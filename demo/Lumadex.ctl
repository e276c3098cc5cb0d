; Lumadex settings of the demo BBS
WELCOME WELCOME
HELPFILENAME LUMAHELP
CLOSINGSTRING Thanks for looking around the demo gallery!

AREATABLE
 1 ART\COLOR
 2 ART\MOTION
 3 ART\ASCII
ENDAREATABLE

DESCTABLE
1 Colour pictures: bars, a valley and plasma studies
2 Moving pictures and ANSI music
3 ASCII art
ENDDESCTABLE

; end of the demo settings
