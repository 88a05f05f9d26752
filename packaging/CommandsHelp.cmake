# Writes a help2man include file with the --help of every korvane-cli command, taken
# from the program itself so the manual page never drifts from it.
#   cmake -DCLI=path/to/korvane-cli -DOUTPUT=file -P CommandsHelp.cmake
execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE program_help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLI} --help failed: ${status}")
endif()
# The command names: the first word of each line of the "Commands:" block.
string(REGEX MATCH "\nCommands:\n(  [^\n]*\n)+" block "${program_help}")
string(REGEX MATCHALL "\n  [a-z]+ " names "${block}")

set(text "[COMMANDS]\n")
foreach(name ${names})
  string(STRIP "${name}" name)
  execute_process(COMMAND ${CLI} ${name} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} ${name} --help failed: ${status}")
  endif()
  # Verbatim in roff: backslashes escaped, no line may start with a control character.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  string(APPEND text ".SS ${name}\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
