<path d="M 38 26 L 74 49 L 38 72 Z" fill="#ffffff"/>
