<circle r="6"/>
