# bash completion for kestrune: the long options, the export formats, the
# summary periods and the data files (*.dat here, without the extension).
_kestrune() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local options="--help --version --report --report= --export --export= --import= --summary --summary=
    --json --color= --from= --to= --key1= --key2= --key3= --ranges=stored --archive --purge --status --status="
  case $cur in
    --export=*) COMPREPLY=($(compgen -P --export= -W "csv comma tsv fixed json ics" -- "${cur#--export=}")) ;;
    --summary=*) COMPREPLY=($(compgen -P --summary= -W "day week month" -- "${cur#--summary=}")) ;;
    --color=*) COMPREPLY=($(compgen -P --color= -W "auto always never" -- "${cur#--color=}")) ;;
    --ranges=*) COMPREPLY=($(compgen -P --ranges= -W "stored" -- "${cur#--ranges=}")) ;;
    --import=* | --report=*)
      local opt=${cur%%=*}=
      COMPREPLY=($(compgen -P "$opt" -f -- "${cur#*=}")) ;;
    -*) COMPREPLY=($(compgen -W "$options" -- "$cur")) ;;
    *)
      local f names=()
      for f in *.dat; do [ -e "$f" ] && names+=("${f%.dat}"); done
      COMPREPLY=($(compgen -W "${names[*]}" -- "$cur")) ;;
  esac
  # An option that takes a value after "=" is completed without a blank.
  if [ ${#COMPREPLY[@]} -eq 1 ] && [[ ${COMPREPLY[0]} == *= ]]; then
    compopt -o nospace 2>/dev/null
  fi
}
complete -F _kestrune kestrune
