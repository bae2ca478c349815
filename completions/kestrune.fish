# fish completion for kestrune: the long options, the export formats, the
# summary periods and the data files (*.dat here, without the extension).
function __kestrune_data_files
    for f in *.dat
        string replace -r '\.dat$' '' -- $f
    end
end

complete -c kestrune -f -a '(__kestrune_data_files)' -d 'data file'
complete -c kestrune -l help -d 'show the usage text'
complete -c kestrune -l version -d 'print the version'
complete -c kestrune -l report -d 'the report F9 writes (=FILE: into FILE)'
complete -c kestrune -l export -x -a 'csv comma tsv fixed json ics' -d 'the records in a format'
complete -c kestrune -l import -r -F -d 'add the records of a file'
complete -c kestrune -l summary -x -a 'day week month' -d 'where the time went'
complete -c kestrune -l json -d 'the summary as one JSON object'
complete -c kestrune -l color -x -a 'auto always never' -d 'colour in the summary'
complete -c kestrune -l from -x -d 'the first day (YYYY-MM-DD)'
complete -c kestrune -l to -x -d 'the last day (YYYY-MM-DD)'
complete -c kestrune -l key1 -x -d 'the first key: LOW..HIGH, VALUE, LOW.. or ..HIGH'
complete -c kestrune -l key2 -x -d 'the second key'
complete -c kestrune -l key3 -x -d 'the third key'
complete -c kestrune -l ranges -x -a 'stored' -d "the screens' stored ranges"
complete -c kestrune -l archive -d 'the archived records as well'
complete -c kestrune -l purge -d 'with --export: empty the slots written'
complete -c kestrune -l status -d 'a line for prompts (=FORMAT)'
