# bash completion for quorvel: the options, and file names for the options
# that take one.  Installed as share/bash-completion/completions/quorvel,
# where bash-completion loads it on first use.  The options are read from
# the program's own --help, so the completion offers what the program
# takes; the list below stands in when the program cannot be run.
_quorvel_options() {
  local help
  help=$("$1" --help 2>/dev/null) || help=
  if [[ -n $help ]]; then
    sed -nE 's/^  (-[a-zA-Z]), (--[a-z-]+=?).*/\1 \2/p; s/^      (--[a-z-]*=?).*/\1/p' <<<"$help"
  else
    echo "-h --help -v --version -t --threads= -q --quiet --list= --json= --checkpoint=" \
         "--checkpoint-every= --"
  fi
}

_quorvel() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local options
  options=$(_quorvel_options "${COMP_WORDS[0]}" | tr "\n" " ")
  # An option that takes a value and is given without "=": the value is
  # the next word, a file name for the options that write a file.
  if [[ $prev == --* && " $options " == *" $prev= "* ]] || [[ $prev == -t ]]; then
    case $prev in
      --list|--json|--checkpoint) COMPREPLY=($(compgen -f -- "$cur")) ;;
      *) COMPREPLY=() ;;
    esac
    return
  fi
  case $cur in
    --list=*|--json=*|--checkpoint=*)
      local name=${cur%%=*}
      COMPREPLY=($(compgen -f -- "${cur#*=}"))
      COMPREPLY=("${COMPREPLY[@]/#/$name=}")
      ;;
    -*)
      COMPREPLY=($(compgen -W "$options" -- "$cur"))
      # An option that takes its value after "=" gets no space after it.
      if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
        compopt -o nospace 2>/dev/null
      fi
      ;;
    *) COMPREPLY=() ;;
  esac
}
complete -F _quorvel quorvel
