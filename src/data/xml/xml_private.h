/*
** What the tree, the typed accessors and the reader and writer share inside the XML module: the interned
** names of node types and encodings, and the text form of a node's value.
*/
#ifndef PLIX_DATA_XML_PRIVATE_H
#define PLIX_DATA_XML_PRIVATE_H

#include "data/xml/xml.h"

#include <cstddef>
#include <string>

struct XmlSyms {
    symbol *empty, *document, *element, *attribute, *text, *comment, *cdata;
    symbol *utf8, *utf16, *latin1, *ascii;
};

const XmlSyms &xmlsyms(void);
bool xml_is_known_encoding(symbol *s);
bool xml_is_charnode(t_xmltree_node *x);
/* Atoms as text by the tree's rules (single spaces, "2." for 2.0, cut at 8,191 bytes). */
void xml_atoms_to_text(const atom *av, long ac, std::string &out);
/* The node's value as text; false (and empty) when it has none. */
bool xml_node_value_text(t_xmltree_node *x, std::string &out);
void xml_charnode_settext(t_xmltree_charnode *x, const char *text, size_t n);
bool xml_charnode_appendbytes(t_xmltree_charnode *x, const char *text, size_t n);

#endif
