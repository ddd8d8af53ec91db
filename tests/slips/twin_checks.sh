# Rows of the twin's plain calls. Each row: begin_row NAME; run; end_row STATUS LISTING SAID.
begin_row "twin: a missing file is named"
twin nosuchfile
end_row 1 "" "nosuchfile"
