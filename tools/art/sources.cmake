# Sources of the picture and font generator.
list(APPEND QUARVEL_ART_SOURCES
)
