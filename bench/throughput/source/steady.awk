# steady.awk: the routing of steady.scr, written for mawk, to compare Snipex with it.
#
#   mawk -v out=DIR -f steady.awk LOG
#
# Reads a capture log of `snipex-loggen --kind steady` and writes the same output files into
# DIR as steady.scr makes Snipex write (same names, same lines, blank lines, headings), and
# every line that no file takes to DIR/REST. Lines end in CR LF, as Snipex writes them.
# This file is code page 932, like the logs: its texts are compared byte for byte.
#
# It is bench.awk's way of working (see there) with steady.scr's blocks: lists.awk's and
# those of the connection time, the telegrams and the chat. What awk does not do as Snipex
# does:
# - UPDATE: the board lists are appended to BOARDS.IDX, never merged into one index, and
#   no BOARDS.BAK is made. (Every list of these logs is the same text, so Snipex's index is
#   one list; awk's holds it once per session.)
# - NSAY asks whether the file already exists in DIR, as Snipex does; start with an
#   empty DIR for the same result.
# - A log line longer than 255 bytes is one record here; Snipex reads it in pieces of
#   255 bytes and matches only the first. The generated long lines are body text that
#   no pattern matches, so the results agree.

BEGIN {
	RS = "\r\n"
	ORS = "\r\n"
	if (out == "") out = "."
	rest = out "/REST"
	FW = "\201\100"          # the full-width blank
	LOOK = 4                 # the mail block looks three lines ahead
	qh = qt = 0
	cur = ""
	space = 0
	printf "" > rest
}

{
	q[qt++] = $0
	while (qt - qh > LOOK) step()
}

END {
	while (qh < qt) step()
	close_out()
	close(rest)
}

# --- the lines ------------------------------------------------------------------

function has(k) { return qh + k < qt }
function ln(k) { return qh + k < qt ? q[qh + k] : "" }

# Sends the current line to `dest` ("" is the rest) and moves on.
function pass(dest) {
	if (qh >= qt) return
	if (dest == "") print q[qh] > rest
	else print q[qh] >> dest
	delete q[qh]
	qh++
}

# --- the output files -----------------------------------------------------------

function open_out(name) {
	close_out()
	cur = out "/" name
	fresh = !exists(cur)
	printf "" >> cur
}

function close_out(   i) {
	if (cur != "") {
		for (i = 0; i < space; i++) printf "\r\n" >> cur
		close(cur)
		cur = ""
	}
	space = 0
}

function exists(path,   r, t) {
	r = (getline t < path)
	close(path)
	return r >= 0
}

function say(text) { if (cur != "") print text >> cur }

# --- 8.3 names: the fields of the templates that bench.scr uses ---------------

# A number field with a count: the last `width` decimal digits, zeros in front.
function dn(word, width,   v) {
	v = sprintf("%0" width "d", word + 0)
	return substr(v, length(v) - width + 1)
}

# A text field of an ASCII word: its allowed characters, cut to `room` bytes.
function an(word, room) {
	gsub(/[^A-Za-z0-9$&#%'@_^(){}!-]/, "", word)
	return substr(word, 1, room)
}

# --- pattern elements ---------------------------------------------------------

# %: blanks and full-width blanks from position i; returns the position after them.
function W(s, i) {
	while (1) {
		if (substr(s, i, 1) == " ") i++
		else if (substr(s, i, 2) == FW) i += 2
		else return i
	}
}

# #: blanks and at least one digit from position i into NUM; 0 when there is no digit.
function num(s, i,   r) {
	r = substr(s, i)
	if (!match(r, /^ *[0-9]+/)) return 0
	NUM = substr(r, 1, RLENGTH)
	return i + RLENGTH
}

# * before a blank or the end: one or more bytes up to a blank into WORD.
function word(s, i,   r) {
	r = substr(s, i)
	if (!match(r, /^[^ ]+/)) return 0
	WORD = substr(r, 1, RLENGTH)
	return i + RLENGTH
}

function pre(s, p) { return substr(s, 1, length(p)) == p }

# --- the blocks of several lines -----------------------------------------------

# =====, %ＮＩＦ－ＮＥＴ
function b_banner(   s, i) {
	s = ln(1); i = W(s, 1)
	return pre(substr(s, i), "ＮＩＦ－ＮＥＴ")
}

# %接続日時%: *\n
function b_connected(s,   i) {
	i = W(s, 1)
	if (substr(s, i, 8) != "接続日時") return 0
	i = W(s, i + 8)
	if (substr(s, i, 2) != ": ") return 0
	C0 = substr(s, i + 2)
	return C0 != ""
}

# -----, No.#%From: *, Subject: *\n, Date: *\n
function b_mail(   s, i) {
	s = ln(1)
	if (s !~ /^[Nn]o\./) return 0
	if (!(i = num(s, 4))) return 0
	C0 = NUM
	i = W(s, i)
	if (substr(s, i, 6) !~ /^[Ff]rom: $/) return 0
	if (!word(s, i + 6)) return 0
	C1 = WORD
	s = ln(2)
	if (s !~ /^[Ss]ubject: ./) return 0
	C2 = substr(s, 10)
	s = ln(3)
	if (s !~ /^[Dd]ate: ./) return 0
	C3 = substr(s, 7)
	return 1
}

# 番号: #/#, 日付: 99/99/99 99:99%発言者: *, 題名: *\n
function b_message(s,   i, t) {
	if (!(i = num(s, 7))) return 0
	if (substr(s, i, 1) != "/") return 0
	if (!(i = num(s, i + 1))) return 0
	t = ln(1)
	if (!pre(t, "日付: ")) return 0
	if (!match(substr(t, 7), /^[0-9][0-9]\/[0-9][0-9]\/[0-9][0-9] [0-9][0-9]:[0-9][0-9]/)) return 0
	i = W(t, 21)
	if (substr(t, i, 8) != "発言者: ") return 0
	if (!word(t, i + 8)) return 0
	t = ln(2)
	return pre(t, "題名: ") && length(t) > 6
}

# No.#%99/99/99%*
function b_bulletin(s,   i) {
	if (!(i = num(s, 4))) return 0
	i = W(s, i)
	s = substr(s, i)
	if (!match(s, /^[0-9][0-9]\/[0-9][0-9]\/[0-9][0-9]/)) return 0
	return word(s, W(s, 9))
}

# 宛先 : *, 題名 : *\n
function b_send(s,   t) {
	if (!word(s, 8)) return 0
	C0 = WORD
	t = ln(1)
	if (!pre(t, "題名 : ") || length(t) <= 7) return 0
	C1 = substr(t, 8)
	return has(2)
}

# --- one line, as Snipex's step: the first block that matches runs ---------

function step(   s, keep, closing, k, r) {
	s = q[qh]
	keep = 1
	closing = 0
	if (s ~ /^[Pp]assword incorrect/) {
		pass(""); keep = 0
	} else if (pre(s, "=====") && b_banner()) {
		open_out("SESSION.TXT")
	} else if (b_connected(s)) {
		say("----- " C0 " の接続 -----")
	} else if (pre(s, "★電報") && has(2)) {
		open_out("TELEGRAM.TXT")
		say(s)
		closing = 1
	} else if (pre(s, "メインメニュー")) {
		closing = 1
	} else if (pre(s, "メニュー番号")) {
		keep = 0
	} else if (pre(s, "受信メール ") && (k = num(s, 12)) && substr(s, k, 3) == " 通") {
		keep = 0
	} else if (pre(s, "-----") && b_mail()) {
		keep = 0
		open_out("MAIL.TXT")
		say("■ " C1 " さんから: " C2 " (" C3 ")")
		space = 1
	} else if (pre(s, "-----") && ln(1) ~ /^\([Nn]\)/ && substr(ln(1), 4, 4) == "次へ") {
		pass(cur); keep = 0
		closing = 1
	} else if (pre(s, "=== 電子会議室一覧") && has(1)) {
		open_out("BOARDS.IDX")
	} else if (pre(s, "=== 以上 ===")) {
		pass(cur)
		closing = 1
	} else if (pre(s, "会議室番号")) {
		closing = 1
	} else if (pre(s, "【") && (k = num(s, 3)) && substr(s, k, 2) == "】" && word(s, k + 2) && has(1)) {
		BOARD = NUM; BNAME = WORD
	} else if (pre(s, "番号: ") && b_message(s)) {
		r = BOARD; gsub(/ /, "", r)
		open_out("B" dn(r, 3) ".TXT")
		if (fresh) say("■ 会議室 " BOARD " " BNAME)
		space = 1
	} else if (pre(s, "-- 続きます")) {
		pass(""); keep = 0
	} else if (pre(s, "次の発言") && (k = index(substr(s, 9), ">")) > 1 && substr(s, 8 + k, 3) ~ /^> [Ee]$/) {
		closing = 1
	} else if (pre(s, "次の発言")) {
		keep = 0
	} else if (pre(s, "◆ 未読の発言はありません")) {
		closing = 1
	} else if (pre(s, "*** 掲示板 終わり")) {
		closing = 1
	} else if (pre(s, "*** 掲示板 ***")) {
		keep = 0
	} else if (pre(s, "新しい掲示はありません")) {
		keep = 0
	} else if (s ~ /^[Nn]o\./ && b_bulletin(s)) {
		open_out("BBS.TXT")
	} else if (pre(s, "=== チャットルーム ") && num(s, 20)) {
		open_out("CHAT.TXT")
	} else if (pre(s, "=== チャットルームから退室")) {
		pass(cur)
		closing = 1
	} else if (pre(s, "*** ") && index(substr(s, 5), "さんが") > 1) {
		keep = 0
	} else if (pre(s, "宛先 : ") && b_send(s)) {
		open_out("SENT.MAI")
		say("■ " C0 " さんへ : " C1)
		space = 1
	} else if (pre(s, "本文を入力してください")) {
		keep = 0
	} else if (pre(s, "送信しました")) {
		closing = 1
	} else if (pre(s, "ご利用ありがとう") && has(1)) {
		open_out("SESSION.TXT")
		space = 1
	} else if (s ~ /^[Nn][Oo] [Cc][Aa][Rr][Rr][Ii][Ee][Rr]/) {
		closing = 1
	}
	if (closing) close_out()
	pass(keep ? cur : "")
}
