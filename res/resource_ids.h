// Resource numbers shared by the code and both resource scripts.
// The numbers are fixed by the program's design; none is reused within a kind.
#pragma once

// Strings and dialogs
#define IDS_APP_TITLE 103
#define IDD_ABOUTBOX 103
#define IDD_SETTINGS 104 // its rows are made by the program from its table of settings
// The notice that a key did not or could not arrive
#define IDS_NOTICE_ADMINISTRATOR 300 // %s: the title of the program in front
#define IDS_NOTICE_ADMINISTRATOR_UNNAMED 301
#define IDS_NOTICE_REFUSED 302
#define IDS_NOTICE_SWITCH 303 // %s: the title of the program in front
#define IDS_NOTICE_SWITCH_UNNAMED 304

// Texts of the window menu, the Settings box, the rests and the keys, in each
// language's script under lang/ (400 to 499, one range the program caches)
#define IDS_TEXT_FIRST 400
#define IDS_SETTING_TYPING 400 // the Settings box's rows and the menu's submenus
#define IDS_SETTING_REST_TIME 401
#define IDS_SETTING_SCAN_STEP 402
#define IDS_SETTING_SIZE 403
#define IDS_SETTING_SWITCH 404
#define IDS_SETTING_PLACE 405
#define IDS_SETTING_AT_HAND 406
#define IDS_SETTING_DIGITS 407
#define IDS_SETTING_DECIMAL 408
#define IDS_TYPE_CLICK 410
#define IDS_TYPE_REST 411
#define IDS_TYPE_SCAN 412
#define IDS_SECONDS_0_5 413
#define IDS_SECONDS_0_75 414
#define IDS_SECONDS_1 415
#define IDS_SECONDS_1_5 416
#define IDS_SECONDS_2 417
#define IDS_SECONDS_3 418
#define IDS_SIZE_AUTOMATIC 419
#define IDS_SIZE_1X 420
#define IDS_SIZE_2X 421
#define IDS_SIZE_3X 422
#define IDS_SWITCH_SPACE 423
#define IDS_SWITCH_ENTER 424
#define IDS_SWITCH_INSERT 425
#define IDS_SWITCH_TWO 426
#define IDS_PLACE_TOP_LEFT 427
#define IDS_PLACE_TOP_RIGHT 428
#define IDS_PLACE_BOTTOM_LEFT 429
#define IDS_PLACE_BOTTOM_RIGHT 430
#define IDS_PLACE_MIDDLE 431
#define IDS_DIGITS_MAIN_ROW 432
#define IDS_DIGITS_NUMBER_PAD 433
#define IDS_DECIMAL_KEY 434
#define IDS_DECIMAL_POINT 435
#define IDS_DECIMAL_COMMA 436
#define IDS_FADE 437
#define IDS_HOTKEY 438        // %s: the hotkey's name
#define IDS_HOTKEY_IN_USE 439 // %s: the hotkey's name
#define IDS_HOTKEY_NAME 440
#define IDS_START 441
#define IDS_SETTINGS_ITEM 442 // the window menu's item that opens the Settings box
#define IDS_KEEP 443
#define IDS_CLOSE 444
#define IDS_KEEP_COUNTDOWN 445 // %u: whole seconds left
#define IDS_REST_COUNTDOWN 446 // %s: the button's text; %u.%u: the seconds left and their tenth
#define IDS_KEY_PRESS 447      // the keys' default action
#define IDS_KEY_NUMBER_PAD 448 // %s: the key's name
#define IDS_KEY_POINT 449
#define IDS_KEY_COMMA 450
#define IDS_KEY_NAME_FIRST 460 // the 28 keys' names in index order: 460 to 487
#define IDS_TEXT_LAST 499

// Icons
#define IDI_APP 107
#define IDI_APP_SMALL 108

// Bitmaps: skin and band ornament
#define IDB_SKIN 129
#define IDB_BAND_MASK 130

// Bitmaps: key glyph masks, 30 x 30, 1 bit per pixel (153, 155, 157, 160 do not exist)
#define IDB_GLYPH_DOWN 132
#define IDB_GLYPH_DIGIT0 133 // digits 0 to 9 are 133 to 142
#define IDB_GLYPH_ABOUT 143
#define IDB_GLYPH_BACKSPACE 144
#define IDB_GLYPH_CLOSE 145
#define IDB_GLYPH_MINIMIZE 146
#define IDB_GLYPH_POINT 147
#define IDB_GLYPH_DELETE 148
#define IDB_GLYPH_DIVIDE 149
#define IDB_GLYPH_TAB 150
#define IDB_GLYPH_ENTER 151
#define IDB_GLYPH_EQUALS 152
#define IDB_GLYPH_ESCAPE 154
#define IDB_GLYPH_LEFT 156
#define IDB_GLYPH_SUBTRACT 158
#define IDB_GLYPH_MULTIPLY 159
#define IDB_GLYPH_ADD 161
#define IDB_GLYPH_RIGHT 162
#define IDB_GLYPH_SPACE 163
#define IDB_GLYPH_UP 164

// Window commands sent to the keypad window
#define MAINCMD_ABOUT 104
#define MAINCMD_EXIT 105

// The sizes of the keypad's window menu, carried by WM_SYSCOMMAND. The system
// keeps the low four bits of that command for itself, hence steps of 0x10.
#define SIZECMD_AUTOMATIC 0x0010
#define SIZECMD_1X 0x0020
#define SIZECMD_2X 0x0030
#define SIZECMD_3X 0x0040

// How keys are typed, and the times of resting and scanning: also WM_SYSCOMMAND.
#define TYPECMD_CLICK 0x0050
#define TYPECMD_REST 0x0060
#define TYPECMD_SCAN 0x0070
#define RESTCMD_500 0x0100 // rest times 0.5, 1, 1.5, 2 and 3 s: 0x0100 to 0x0140
#define SCANCMD_500 0x0200 // scan steps 0.5, 0.75, 1, 1.5 and 2 s: 0x0200 to 0x0240
#define SWITCHCMD_SPACE 0x0300 // switches Space, Enter, Insert and two: 0x0300 to 0x0330
#define PLACECMD_TOP_LEFT 0x0400 // top left, top right, bottom left, bottom right, middle: to 0x0440
#define SETTINGSCMD_BOX 0x0500 // opens the Settings box
#define FADECMD 0x0600      // turns fading when not in use on or off
#define HOTKEYCMD 0x0610    // turns the hotkey on or off
#define STARTCMD 0x0620     // turns starting with Windows on or off
#define DIGITSCMD_MAIN_ROW 0x0700 // digits of the main row, or of the number pad: 0x0710
#define DECIMALCMD_KEY 0x0720     // the decimal key, always a point, always a comma: to 0x0740

// Controls of the plain build's About box
#define IDC_ABOUT_ICON 2
// About's button that opens the Settings box, and the box's Keep button
#define IDC_ABOUT_SETTINGS 3
#define IDC_SETTINGS_KEEP 4
